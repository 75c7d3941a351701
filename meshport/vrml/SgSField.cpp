/*
 * Reads single values from parser tokens and writes them back as text. A Realize checks that
 * enough tokens wait at the cursor, builds the value from them and stores it with Set, so a failed
 * check leaves the old value in place. Set runs BeforeSet, the assignment, AfterSet and
 * ValueChanged in that order, and the node field hangs its reference counting on the first and
 * third. During duplication the node field swaps the node it holds for that node's copy.
 */
#include "SgSField.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "SgNode.h"
#include "SgNodeDuplicator.h"
#include "SgPartition.h"
#include "SgStream.h"

// A string token keeps its pieces as children: children ab and cd give abcd, and a child without
// text is skipped. A null token gives an empty string.
std::string SgStringTokenText(const SgToken* token)
{
    if (!token)
        return std::string();
    if (SgIsStringToken(token)) {
        std::string joined;
        for (const SgToken* c = token->child; c; c = c->next)
            if (c->text)
                joined += c->text;
        return joined;
    }
    return token->text ? std::string(token->text) : std::string();
}

SGBOOL SgTextToBool(const char* text)
{
    char upper[256];
    std::size_t n = 0;
    // At most 255 characters are copied, which leaves room for the terminator; longer text is cut
    // and matches neither word. Null counts as empty text, so it is reported and gives SG_FALSE.
    for (const char* p = text ? text : ""; *p && n < sizeof upper - 1; ++p)
        upper[n++] = (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
    upper[n] = 0;
    if (std::strcmp(upper, "TRUE") == 0)
        return SG_TRUE;
    if (std::strcmp(upper, "FALSE") != 0)
        std::fprintf(stderr, "Unknown SGBOOL specifier %s\n", upper);
    return SG_FALSE;
}

namespace {
// Enough value tokens at the cursor (commas do not count); otherwise the class's one-line message.
bool HaveTokens(SgCursor cursor, int need, const char* message)
{
    if (cursor && SgCountValueTokens(*cursor, need) >= need)
        return true;
    std::fputs(message, stderr);
    return false;
}
}

int SgSFInt::Realize(SgPartition*, SgCursor cursor)
{
    if (!HaveTokens(cursor, 1, "Error RealizeSFInt\n"))
        return SG_ERR;
    Set(SgTextToInt(SgTakeNumber(cursor)));
    return 0;
}

int SgSFInt::Write(SgOutStream* stream, int)
{
    Printf(stream, "%d ", value_);
    return 0;
}

int SgSFFloat::Realize(SgPartition*, SgCursor cursor)
{
    if (!HaveTokens(cursor, 1, "Error RealizeSFFlaot\n"))
        return SG_ERR;
    Set(SgTextToFloat(SgTakeNumber(cursor)));
    return 0;
}

int SgSFFloat::Write(SgOutStream* stream, int)
{
    Printf(stream, "%s", SgFloatText(value_).text);
    return 0;
}

int SgSFTime::Realize(SgPartition*, SgCursor cursor)
{
    if (!HaveTokens(cursor, 1, "Error RealizeSFTime\n"))
        return SG_ERR;
    // A float has 24 significant bits: near 1000000000 neighbouring values lie 64 apart, so times
    // that large lose their single seconds.
    Set(SgTextToFloat(SgTakeNumber(cursor)));
    return 0;
}

int SgSFTime::Write(SgOutStream* stream, int)
{
    Printf(stream, "%s", SgFloatText(value_).text);
    return 0;
}

int SgSFVec2f::Realize(SgPartition*, SgCursor cursor)
{
    if (!HaveTokens(cursor, 2, "Error RealizeSFVec2f\n"))
        return SG_ERR;
    Set(SgVec2f(cursor));
    return 0;
}

int SgSFVec2f::Write(SgOutStream* stream, int)
{
    Printf(stream, "%s %s", SgFloatText(value_.x).text, SgFloatText(value_.y).text);
    return 0;
}

int SgSFVec3f::Realize(SgPartition*, SgCursor cursor)
{
    if (!HaveTokens(cursor, 3, "Error RealizeSFVec3f\n"))
        return SG_ERR;
    Set(SgVec3f(cursor));
    return 0;
}

int SgSFVec3f::Write(SgOutStream* stream, int)
{
    // Each SgFloatText is a temporary that lasts until the end of the whole call, so the three
    // texts can be passed together.
    Printf(stream, "%s %s %s", SgFloatText(value_.x).text, SgFloatText(value_.y).text, SgFloatText(value_.z).text);
    return 0;
}

int SgSFRotation::Realize(SgPartition*, SgCursor cursor)
{
    if (!HaveTokens(cursor, 4, "Error RealizeSFRotation\n"))
        return SG_ERR;
    Set(SgRotation(cursor));
    return 0;
}

int SgSFRotation::Write(SgOutStream* stream, int)
{
    Printf(stream, "%s %s %s %s", SgFloatText(value_.axis.x).text, SgFloatText(value_.axis.y).text, SgFloatText(value_.axis.z).text,
           SgFloatText(value_.angle).text);
    return 0;
}

int SgSFString::Realize(SgPartition*, SgCursor cursor)
{
    if (!cursor || !*cursor) {
        std::fputs("Error RealizeSFString\n", stderr);
        return SG_ERR;
    }
    SgToken* t = *cursor;
    *cursor = t->next;
    Set(SgString(SgStringTokenText(t).c_str()));
    return 0;
}

std::string SgQuotedText(const char* text)
{
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        // An escape pair is copied whole, so its second character is not escaped again: a\"b stays
        // as it is, while a bare a"b becomes a\"b. A backslash at the very end has no partner and
        // is doubled below.
        if (*p == '\\' && p[1]) {
            out += p[0];
            out += *++p;
            continue;
        }
        if (*p == '"' || *p == '\\')
            out += '\\';
        out += *p;
    }
    out += '"';
    return out;
}

int SgSFString::Write(SgOutStream* stream, int)
{
    // A value may hold its own quotes at either end; they stand for the ones written.
    std::string body = value_.Get() ? value_.Get() : "";
    if (!body.empty() && body.front() == '"')
        body.erase(0, 1);
    if (!body.empty() && body.back() == '"') {
        // ... unless a backslash escapes it: then it is content.
        std::size_t slashes = 0;
        // Counts the backslashes right before the closing quote. One (ab\") means the quote is
        // escaped and stays; two (ab\\") are an escaped backslash, so the quote is a delimiter and
        // goes. The bound keeps the index from falling below 0.
        while (slashes + 1 < body.size() && body[body.size() - 2 - slashes] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            body.pop_back();
    }
    Printf(stream, "%s ", SgQuotedText(body.c_str()).c_str());
    return 0;
}

int SgSFColor::Realize(SgPartition*, SgCursor cursor)
{
    if (!HaveTokens(cursor, 3, "Error RealizeSFColor\n"))
        return SG_ERR;
    Set(SgCol(cursor));
    return 0;
}

int SgSFColor::Write(SgOutStream* stream, int)
{
    Printf(stream, "%s %s %s ", SgFloatText(value_.r).text, SgFloatText(value_.g).text, SgFloatText(value_.b).text);
    return 0;
}

int SgSFBool::Realize(SgPartition*, SgCursor cursor)
{
    if (!HaveTokens(cursor, 1, "Error RealizeSFBool(2)\n"))
        return SG_ERR;
    Set(SgTextToBool(SgTakeNumber(cursor)));
    return 0;
}

int SgSFBool::Write(SgOutStream* stream, int)
{
    // SG_TRUE is 0, so the value is compared by name; a plain truth test would write the opposite
    // word.
    Printf(stream, value_ == SG_TRUE ? "TRUE " : "FALSE ");
    return 0;
}

int SgSFImage::Realize(SgPartition*, SgCursor cursor)
{
    if (!HaveTokens(cursor, 1, "Error RealizeSFImage\n"))
        return SG_ERR;
    Set(SgImage(cursor));
    return 0;
}

int SgSFImage::Write(SgOutStream* stream, int level)
{
    return value_.Write(stream, level) ? SG_ERR : 0;
}

int SgSFNode::Realize(SgPartition* partition, SgCursor cursor)
{
    if (!cursor || !*cursor || !partition) {
        std::fputs("Error RealizeSFNode\n", stderr);
        return SG_ERR;
    }
    Set(partition->RealizeNode(cursor));
    return 0;
}

int SgSFNode::Write(SgOutStream* stream, int level)
{
    // A node holding itself is written as USE of its label; without one it could only recur.
    if (!value_ || (value_ == owner_ && !(stream && stream->FindWritten(value_)))) {
        Printf(stream, "NULL ");
        return 0;
    }
    return value_->Write(stream, level);
}

void SgSFNode::BeforeSet()
{
    previous_ = value_;
}

// A field of a node that holds the node itself (a Script's own SFNode field) takes no reference: the
// node could never reach a count of 0 and be freed.
void SgSFNode::AfterSet()
{
    // The new node gains its reference before the old one loses its own. Setting the same node
    // again at count 1 goes 1, 2, 1; the other order would reach 0 and free it in between.
    if (value_ != owner_)
        SgNode::AddRef(value_);
    SgNode* old = previous_;
    previous_ = nullptr;
    if (old != owner_)
        SgNode::Release(old);
}

void SgSFNode::ReleaseNodes()
{
    // Gives back the field's one reference but leaves the pointer in value_, so it must not run
    // twice for the same hold.
    if (value_ != owner_)
        SgNode::Release(value_);
}

void SgSFNode::LetGo(SgNode* node)
{
    if (node && value_ == node && node != owner_) {
        // Cleared before the release, so the field no longer points at the node if that was its
        // last reference.
        value_ = nullptr;
        SgNode::Release(node);
    }
}

SgNodeDuplicator* SgSFNode::CollectUses(SgNodeDuplicator* list)
{
    return value_ && value_ != owner_ ? value_->CollectUses(list) : list;
}

int SgSFNode::ApplyDuplicate(SgNodeDuplicator* list)
{
    if (!value_)
        return 0;
    SgNode* source = value_;
    // The copy of a node holding itself holds the copy.
    if (SgNodeDuplicator* self = SgNodeDuplicator::Find(list, source); self && self->duplicate == owner_) {
        // AfterSet takes no reference here because value_ equals owner_, but it still releases the
        // source node that the copied field held.
        Set(owner_);
        return 0;
    }
    SgNode* dup = SgApplyDuplicate(list, source);
    if (!dup) {
        std::fprintf(stderr, "SgSFNode::ApplyDuplicate()\n");
        std::fprintf(stderr, "  Duplicate Failed.\n");
        return SG_ERR;
    }
    Set(dup);
    // A node held several times has its own fields redirected once, at its first holder.
    return SgFirstApplication(list, source) ? dup->ApplyDuplicate(list) : 0;
}
