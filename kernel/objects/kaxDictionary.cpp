#include "kaxDictionary.h"

#include <cstring>
#include <memory>

#include "kaxCommand.h"
#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

namespace {
StrPtr const kKeyName("KEY");
StrPtr const kNodeName("DICTNODE");
constexpr int kKeyID = 1001;
constexpr int kNodeID = 1002;

} // namespace

// The class name is spelled as the kernel has always spelled it.
KAX_DEFINE_TYPE(kaxDictionary, kaxObject, "kaxDictionay")

kaxDictionary::~kaxDictionary() = default;

StrPtr kaxDictionary::GetSlotCaption() const
{
    return LoadResString(4);
}

bool kaxDictionary::operator==(kaxObject const &o) const
{
    if (o.GetType() != &_type)
        return false;
    try {
        return operator==(static_cast<kaxDictionary const &>(o));
    } catch (...) {
        return false;
    }
}

bool kaxDictionary::operator!=(kaxObject const &o) const
{
    return !operator==(o);
}

kaxDictionary &kaxDictionary::operator=(kadDictionary const &d)
{
    m_value = d;
    return *this;
}

kaxDictionary &kaxDictionary::operator=(kaxDictionary const &o)
{
    m_value = o.m_value;
    return *this;
}

StrPtr kaxDictionary::onPrint()
{
    return StrPtr("Dictionary");
}

bool kaxDictionary::ReadStart(kaxSerializer &s)
{
    if (s.GetCurrentID() != KAX_ID_DICT)
        return false;
    m_value.RemoveAll();
    return true;
}

bool kaxDictionary::read_entry(kaxSerializer &s)
{
    s.SetCurrentInstance(this);
    // The key is kept aside while the value's tags are read; most keys fit the local buffer.
    std::string const *text = s.GetCurrentAttrText("KEY");
    std::size_t const length = text ? text->size() : 0;
    char local[64];
    std::unique_ptr<char[]> large;
    char *key = local;
    if (length >= sizeof local) {
        large.reset(new char[length + 1]);
        key = large.get();
    }
    if (length > 0)
        std::memcpy(key, text->data(), length);
    key[length] = '\0';
    s.ReadTag();
    // Held so that it goes when it cannot be entered (the key is there, or memory runs out).
    std::unique_ptr<kaxObject> value(s.CreateObject());
    if (!value)
        value.reset(new kaxCommand());
    m_value.AddOwned(key, value);
    value.reset();
    // The node ends here; whatever else it holds is passed over up to its end tag (the end of the
    // DICT, should the node not be closed, is left to the caller).
    for (;;) {
        int const id = node_level_id(s);
        if (id == -kNodeID) {
            s.ReadTag();
            return true;
        }
        if (id == -KAX_ID_DICT || s.GetCurrentTag().StrLen() == 0)
            return true;
        if (!(id > 0 ? s.SkipSection() : s.ReadTag()))
            return false;
    }
}

bool kaxDictionary::ReadInternal(kaxSerializer &s)
{
    if (s.GetCurrentID() != kNodeID)
        return false;
    // Entries until the end tag of DICT, or until the input ends. Only DICTNODE elements make
    // entries; anything else met between them is passed over, so that a stray element or end tag
    // neither takes a node's place nor carries the reading past the end of the DICT.
    for (;;) {
        int const id = node_level_id(s);
        if (id == -KAX_ID_DICT || s.GetCurrentTag().StrLen() == 0)
            break;
        bool const on = id == kNodeID ? read_entry(s) : id > 0 ? s.SkipSection() : s.ReadTag();
        if (!on)
            break;
    }
    return true;
}

int kaxDictionary::node_level_id(kaxSerializer &s) const
{
    // Tags the serializer does not know (DICTNODE among them) are named through this dictionary.
    // The node's own tags, which make up nearly all of them, are taken by their bytes before the
    // case-blind naming is asked.
    int const id = s.GetCurrentID();
    if (id != 1 && id != -1)
        return id;
    StrPtr const &tag = s.GetCurrentTag();
    unsigned const slash = id == -1 ? 1 : 0;
    bool const node = tag.StrLen() == kNodeName.StrLen() + slash && (slash == 0 || tag.data()[0] == '/') &&
                      std::memcmp(tag.data() + slash, kNodeName.data(), kNodeName.StrLen()) == 0;
    int const named = node ? id * kNodeID : CvtTagToID(tag);
    s.SetCurrentID(named);
    return named;
}

bool kaxDictionary::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_DICT;
}

bool kaxDictionary::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_DICT, *this);
}

bool kaxDictionary::WriteInternal(kaxSerializer &s) const
{
    // The KEY attribute holds the whole key (a string value object would print only its first 256
    // characters, and a longer key would come back as another key).
    for (unsigned i = 0; i < m_value.GetLength(); ++i) {
        if (!s.WriteStartTag(kNodeID, kKeyID, m_value.KeyAt(i), *this) || !s.Write(m_value.ValueAt(i)) ||
            !s.WriteEndTag(kNodeID, *this))
            return false;
    }
    return true;
}

bool kaxDictionary::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_DICT, *this);
}

int kaxDictionary::onCvtTagToID(StrPtr const &tag) const
{
    int id = kaxObject::onCvtTagToID(tag);
    if (id != 1)
        return id;
    if (kaxStrICmp(kKeyName.data(), tag.data()) == 0)
        return kKeyID;
    if (kaxStrICmp(kNodeName.data(), tag.data()) == 0)
        return kNodeID;
    return id;
}

StrPtr const &kaxDictionary::onCvtIDToTag(int id) const
{
    StrPtr const &name = kaxObject::onCvtIDToTag(id);
    if (name.StrLen() > 0)
        return name;
    if (id == kKeyID)
        return kKeyName;
    if (id == kNodeID)
        return kNodeName;
    return name;
}
