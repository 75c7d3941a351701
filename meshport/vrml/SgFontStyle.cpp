/*
 * Builds a text style node whose constructor registers the class if that has not been done, sets
 * the non-boolean defaults and then registers each field under its name.
 */
#include "SgFontStyle.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgFontStyle::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgFontStyle", SgNode::NodeClassInfo());
}

SgFontStyle::SgFontStyle()
{
    if (!g_info)
        ClassRecord();
    family.Set(SgString("SERIF"));
    // justify is a list field, so its default is passed as an array of one string together with
    // its count.
    const SgString kJustify[] = {SgString("BEGIN")};
    justify.Set(1, kJustify);
    language.Set(SgString(""));
    size.Set(1.0f);
    spacing.Set(1.0f);
    style.Set(SgString("PLAIN"));
    RegisterMember("family", &family, 1);
    RegisterMember("horizontal", &horizontal, 1);
    RegisterMember("justify", &justify, 1);
    RegisterMember("language", &language, 1);
    RegisterMember("leftToRight", &leftToRight, 1);
    RegisterMember("size", &size, 1);
    RegisterMember("spacing", &spacing, 1);
    RegisterMember("style", &style, 1);
    RegisterMember("topToBottom", &topToBottom, 1);
    RegisterDone();
}

SgFontStyle::~SgFontStyle()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgFontStyle::ClassInfo() const
{
    return g_info;
}
