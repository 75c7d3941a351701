// Process-wide state of a rendering traversal and the services the renderer and hosts use around it:
// the stack of child indices, the picking table of pointing sensors met while drawing, the selection
// naming mode, the texture-image loader and the projection parameters.
#pragma once

#include "SgMatrix.h"
#include "SgObject.h"

class SgNode;

// One pointing sensor in effect where it was met while drawing: the sensor, the grouping node whose
// children it senses and the transformation at that point.
class SgSensorDescriptor : public SgObject {
public:
    SgSensorDescriptor();
    const char* ClassName() const override { return "SgSensorDescriptor"; }
    SgClassInfo* ClassInfo() const override;

    SgNode* Sensor() const { return sensor_; }
    void SetSensor(SgNode* node) { sensor_ = node; }
    SgNode* Scope() const { return scope_; }
    void SetScope(SgNode* node) { scope_ = node; }
    void GetMatrix(SgMatrix* out) const { *out = matrix_; }
    void SetMatrix(const SgMatrix& m) { matrix_ = m; }

private:
    SgNode* sensor_ = nullptr;   // not held
    SgNode* scope_ = nullptr;    // not held
    SgMatrix matrix_;
};

// 0 plain drawing, 1 names are pick names, 2 names are root indices.
int SgTraverseMode();
void SgSetTraverseMode(int mode);
void SgPushRootIndex(int index);
void SgPopRootIndex();
// The index of the child being drawn at the current level, -1 outside the stack.
int SgCurrentRootIndex();

constexpr int kSgMaxSensorDescriptors = 256;
// Index of the new record, or -1 when the table is full.
int SgAddSensorDescriptor(const SgSensorDescriptor& descriptor);
SgSensorDescriptor* SgGetSensorDescriptor(int index);
int SgSensorDescriptorCount();
void SgClearSensorDescriptors();
int SgExchangeCurrentPick(int value);
void SgSetCurrentPick(int value);
int SgCurrentPick();

// An image handed over by a texture loader: tightly packed rows of unsigned bytes, `components` per
// pixel, bottom row first. The record and its pixels are released with free().
struct SgLoadedImage {
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;
};
// Turns an image file name into an image; sets *handled to 1 when it deals with the name (the result
// may still be null when the file cannot be read) and stores the component count.
using SgTextureLoader = SgLoadedImage* (*)(const char* path, int* components, unsigned char* handled);
void SetTextureLoader(SgTextureLoader loader);
SgTextureLoader GetTextureLoader();
// The default loader: uncompressed bitmap files (".bmp" in any case), as 3-component RGB.
SgLoadedImage* SgDefaultTextureLoader(const char* path, int* components, unsigned char* handled);

// Field of view in degrees of the bound viewpoint (45 without one), the current viewport's aspect,
// near 0.5 and far 10000.
void GetProjection(float* fieldOfView, float* aspect, float* nearDistance, float* farDistance);
