// Box info: a folder tree of user data in the box, addressed by backslash-separated paths.
// Texts are UTF-8, where the byte of a backslash never occurs inside a character, so a plain
// byte search is the multibyte-aware one.
#include <cstring>

#include "kaxCoreKernel.h"
#include "kaxOPParam.h"
#include "kaxSimpleBox.h"

namespace {

// Splits at the last backslash: folder path (empty when none) and key.
bool SplitPath(StrPtr const &path, StrPtr &folder, StrPtr &key)
{
    char const *text = path.data();
    char const *last = std::strrchr(text, '\\');
    if (!last) {
        folder = "";
        key = path;
        return false;
    }
    StrPtr f(static_cast<unsigned>(last - text + 1));
    f.StrNCat(text, static_cast<unsigned>(last - text));
    folder = f;
    key = last + 1;
    return true;
}

// Takes the first part of the path (up to a backslash) and drops it and the backslash.
StrPtr NextPart(StrPtr &path)
{
    char const *text = path.data();
    char const *slash = std::strchr(text, '\\');
    unsigned n = slash ? static_cast<unsigned>(slash - text) : path.StrLen();
    StrPtr part(n + 1);
    part.StrNCat(text, n);
    StrPtr rest(slash ? slash + 1 : "");
    path = rest;
    return part;
}

} // namespace

kaxDictionary *kaxSimpleBox::_search_box_info_node(kaxDictionary *dict, StrPtr &path) const
{
    while (dict) {
        bool more = std::strchr(path.data(), '\\') != nullptr;
        StrPtr part = NextPart(path);
        if (part.StrLen() == 0)
            return nullptr;
        dict = dynamic_cast<kaxDictionary *>(dict->data().At(part));
        if (!more)
            return dict;
    }
    return nullptr;
}

kaxDictionary *kaxSimpleBox::_set_box_info_node(StrPtr &path)
{
    kaxDictionary *current = &m_boxInfo;
    StrPtr part = NextPart(path);
    for (;;) {
        if (part.StrLen() == 0)
            return current;
        auto *next = dynamic_cast<kaxDictionary *>(current->data().At(part));
        if (!next) {
            // A missing folder, or another value in the way, becomes an empty folder.
            current->data().Set(part, kaxDictionary());
            next = dynamic_cast<kaxDictionary *>(current->data().At(part));
            if (!next)
                return current;
        }
        current = next;
        if (path.StrLen() == 0)
            return current;
        part = NextPart(path);
    }
}

void kaxSimpleBox::SetBoxInfo(StrPtr const &path, kaxObject const &value)
{
    StrPtr folder(""), key("");
    bool hasFolder = SplitPath(path, folder, key);
    kaxOPPBoxInfo record(path, m_boxInfo);
    kaxDictionary *target = hasFolder ? _set_box_info_node(folder) : &m_boxInfo;
    target->data().Set(key, value);
    if (m_kernel)
        m_kernel->OperationNotification(KAX_OP_BOX_INFO, this, this, &record);
}

kaxObject const *kaxSimpleBox::GetBoxInfo(StrPtr const &path) const
{
    StrPtr folder(""), key("");
    bool hasFolder = SplitPath(path, folder, key);
    kaxDictionary const *dict = &m_boxInfo;
    if (hasFolder)
        dict = _search_box_info_node(const_cast<kaxDictionary *>(&m_boxInfo), folder);
    return dict ? dict->data().At(key) : nullptr;
}

bool kaxSimpleBox::DeleteBoxInfo(StrPtr const &path)
{
    StrPtr folder(""), key("");
    bool hasFolder = SplitPath(path, folder, key);
    kaxOPPBoxInfo record(path, m_boxInfo);
    kaxDictionary *dict = hasFolder ? _search_box_info_node(&m_boxInfo, folder) : &m_boxInfo;
    if (!dict || !dict->data().Remove(key))
        return false;
    if (m_kernel)
        m_kernel->OperationNotification(KAX_OP_BOX_INFO, this, this, &record);
    return true;
}
