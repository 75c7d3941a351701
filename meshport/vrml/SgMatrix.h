// 4x4 transform that keeps its inverse. m[r][c] is stored at 4r + c; vectors are columns.
// The 16-number external form (GetMatrix, SetMatrix, GetInverse) is column by column, as OpenGL takes it.
#pragma once

#include "SgRotation.h"

class SgMatrix {
public:
    float forward[16];
    float inverse[16];
    int singular = 0;   // set: the inverse is no longer valid

    SgMatrix();
    const char* ClassName() const { return "SgMatrix"; }

    void Identity();
    void RotateX(float a);
    void RotateY(float a);
    void RotateZ(float a);
    void Rotate(float x, float y, float z, float angle);
    void Rotate(const SgRotation& r);
    void Translate(float x, float y, float z);
    void Translate(const SgVec3f& v);
    void Scale(float x, float y, float z);
    void Scale(const SgVec3f& v);
    // 1 when singular (nothing changes), else exchanges forward and inverse and gives 0.
    int Invert();
    static SgMatrix Multiply(const SgMatrix& a, const SgMatrix& b);
    void TransformPoint(SgVec3f& out, const SgVec3f& in, float w = 1.0f) const;
    void InverseTransformPoint(SgVec3f& out, const SgVec3f& in, float w = 1.0f) const;
    SgVec3f Translation() const;
    int GetRotation(SgVec3f& axis, float& angle) const;
    int GetRotation(SgRotation& r) const;
    void GetMatrix(float out[16]) const;
    void SetMatrix(const float in[16]);
    // 1 when singular (nothing copied).
    int GetInverse(float out[16]) const;
    float Determinant() const;

private:
    // forward := forward x r; inverse := rInv x inverse.
    void Apply(const float r[16], const float rInv[16]);
};
