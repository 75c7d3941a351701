/*
 * Moves a font's four fields to and from the scene text. Writing puts one child element per field
 * inside the font element; reading takes one child per ReadInternal call and stores it by its id.
 * Both directions rest on the two tag conversions, which ask kaxObject first and then look among
 * this class's own names. A child that is absent leaves its field unchanged.
 */
#include "kaxFont.h"

#include "kadValueText.h"
#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

namespace {
StrPtr const kChildNames[] = {StrPtr("FONTNAME"), StrPtr("SIZE"), StrPtr("ITALIC"), StrPtr("BOLD")};
// The ids follow the order of kChildNames, and the conversions below count on it: "ITALIC" at
// index 2 gives 301 + 2 = 303. A new child needs its name and its id at the same place in both
// lists, and a higher loop bound in onCvtTagToID.
constexpr int kFontName = 301, kSize = 302, kItalic = 303, kBold = 304;
} // namespace

KAX_DEFINE_TYPE(kaxFont, kaxObject, "kaxFont")

kaxFont::kaxFont() : m_name(""), m_size(0.0f), m_italic(false), m_bold(false) {}

kaxFont::kaxFont(StrPtr const &name, float size, bool italic, bool bold)
    : m_name(name), m_size(size), m_italic(italic), m_bold(bold)
{
}

kaxFont::kaxFont(kaxFont const &o) : kaxObject(o), m_name(o.m_name), m_size(o.m_size), m_italic(o.m_italic), m_bold(o.m_bold) {}

kaxFont::~kaxFont() = default;

void kaxFont::operator=(kaxFont const &o)
{
    m_name = o.m_name;
    m_size = o.m_size;
    m_italic = o.m_italic;
    m_bold = o.m_bold;
}

bool kaxFont::operator==(kaxFont const &o) const
{
    return m_name.StrPtr::IsEqual(o.m_name.data()) && m_size == o.m_size && m_italic == o.m_italic && m_bold == o.m_bold;
}

StrPtr kaxFont::GetSlotCaption() const
{
    return LoadResString(6);
}

void kaxFont::Set(StrPtr const &name, float size, bool italic, bool bold)
{
    m_name = name;
    m_size = size;
    m_italic = italic;
    m_bold = bold;
}

void kaxFont::Initialize()
{
    Set(LoadResString(44), 12.0f, false, false);
}

StrPtr kaxFont::onPrint()
{
    StrPtr out(m_name);
    out += ",";
    kaxAppendNumberG(out, m_size);
    out += m_italic ? ",TRUE" : ",FALSE";
    out += m_bold ? ",TRUE" : ",FALSE";
    return out;
}

bool kaxFont::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_FONT;
}

bool kaxFont::ReadInternal(kaxSerializer &s)
{
    switch (s.GetCurrentID()) {
    case kFontName: s.Read(m_name); break;
    case kSize: {
        // A size that does not read leaves the one the font has (the reader would store 0).
        float size = m_size;
        if (s.Read(size))
            m_size = size;
        break;
    }
    case kItalic: s.Read(m_italic); break;
    case kBold: s.Read(m_bold); break;
    default: break;
    }
    // Always false: the serializer moves past the rest of the child.
    return false;
}

bool kaxFont::ReadEnd(kaxSerializer &s)
{
    // A closing tag carries the negated id of its opening tag.
    return s.GetCurrentID() == -KAX_ID_FONT;
}

bool kaxFont::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_FONT, *this);
}

bool kaxFont::WriteInternal(kaxSerializer &s) const
{
    // The chain stops at the first write that fails, which can leave a child element open in the
    // text.
    return s.WriteStartTag(kFontName, *this) && s.Write(m_name) && s.WriteEndTag(kFontName, *this) &&
           s.WriteStartTag(kSize, *this) && s.Write(m_size, kaxSerializer::DEC) && s.WriteEndTag(kSize, *this) &&
           s.WriteStartTag(kItalic, *this) && s.Write(m_italic) && s.WriteEndTag(kItalic, *this) &&
           s.WriteStartTag(kBold, *this) && s.Write(m_bold) && s.WriteEndTag(kBold, *this);
}

bool kaxFont::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_FONT, *this);
}

int kaxFont::onCvtTagToID(StrPtr const &tag) const
{
    int id = kaxObject::onCvtTagToID(tag);
    // 1 is the base's answer for a name it does not know; any other id is final.
    if (id != 1)
        return id;
    for (int i = 0; i < 4; ++i)
        if (kaxStrICmp(kChildNames[i].data(), tag.data()) == 0)
            return kFontName + i;
    return id;
}

StrPtr const &kaxFont::onCvtIDToTag(int id) const
{
    StrPtr const &name = kaxObject::onCvtIDToTag(id);
    // An empty name means that the base does not know the id; the range check then keeps the index
    // inside kChildNames.
    if (name.StrLen() == 0 && id >= kFontName && id <= kBold)
        return kChildNames[id - kFontName];
    return name;
}
