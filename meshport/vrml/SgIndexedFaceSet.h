// Faces: runs of coordIndex separated by -1, each at most 256 corners long, with per-corner or
// per-face normals, colours and texture coordinates. Every index is checked against its list: a face
// with an index outside a list is reported and left out.
#pragma once

#include "SgIndexedSet.h"

// One corner of a face: its point, its normal (null without a normal node: then computedNormal holds the
// normal made from the face's corners), its colour and its texture coordinate (null without those nodes).
struct SgFaceSetDrawCache;
void SgFreeFaceSetDrawCache(SgFaceSetDrawCache* cache);

struct SgFaceCorner {
    const SgVec3f* point = nullptr;
    const SgVec3f* normal = nullptr;
    SgVec3f computedNormal;
    const SgCol* color = nullptr;
    const SgVec2f* texCoord = nullptr;
};

class SgIndexedFaceSet : public SgIndexedSet {
public:
    SgIndexedFaceSet();
    ~SgIndexedFaceSet() override;
    const char* ClassName() const override { return "SgIndexedFaceSet"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;

    int ClearCache() override;
    // True when every corner attribute is indexed by coordIndex alone.
    bool CanDrawIndexed();
    // Entries each attribute array of a drawing needs.
    void GetArraySizes(int* points, int* normals, int* colours, int* texCoords);
    // The corners (at most kMaxCorners) of face number `face` starting at coordIndex position start;
    // reset takes the referenced lists afresh. The corner count, or 0 when the face is left out (no
    // coordinates, or an index outside its list, reported with the range lines).
    int GetFace(int face, int start, int reset, SgFaceCorner* corners);

    SgSFNode normal;
    SgSFNode texCoord;
    SgSFBool ccw;
    SgSFBool convex;
    SgSFFloat creaseAngle;
    SgMFInt normalIndex;
    SgSFBool normalPerVertex;
    SgSFBool solid;
    SgMFInt texCoordIndex;

    static SgClassInfo* ClassRecord();

protected:
    bool MemberAtDefault(const SgMemberTable& member) const override;

private:
    void TakeLists();

    SgMFVec3f* points_ = nullptr;
    SgMFVec3f* normals_ = nullptr;
    SgMFColor* colors_ = nullptr;
    SgMFVec2f* texCoords_ = nullptr;
    bool listsTaken_ = false;

public:
    // The renderer's batches of this set's faces, dropped whenever a member changes.
    SgFaceSetDrawCache* drawCache = nullptr;
};
