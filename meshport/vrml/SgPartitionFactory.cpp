// The node factory of the partition: each VRML 97 node name creates the class of the same name with
// the prefix Sg, in the order of the name table.
#include <new>

#include "SgNode.h"

#include "SgAnchor.h"
#include "SgAppearance.h"
#include "SgAudioClip.h"
#include "SgBackground.h"
#include "SgBillboard.h"
#include "SgBox.h"
#include "SgCollision.h"
#include "SgColor.h"
#include "SgColorInterpolator.h"
#include "SgCone.h"
#include "SgCoordinate.h"
#include "SgCoordinateInterpolator.h"
#include "SgCylinder.h"
#include "SgCylinderSensor.h"
#include "SgDirectionalLight.h"
#include "SgElevationGrid.h"
#include "SgExtrusion.h"
#include "SgFog.h"
#include "SgFontStyle.h"
#include "SgGroup.h"
#include "SgImageTexture.h"
#include "SgIndexedFaceSet.h"
#include "SgIndexedLineSet.h"
#include "SgInline.h"
#include "SgLOD.h"
#include "SgMaterial.h"
#include "SgMovieTexture.h"
#include "SgNavigationInfo.h"
#include "SgNormal.h"
#include "SgNormalInterpolator.h"
#include "SgOrientationInterpolator.h"
#include "SgPixelTexture.h"
#include "SgPlaneSensor.h"
#include "SgPointLight.h"
#include "SgPointSet.h"
#include "SgPositionInterpolator.h"
#include "SgProximitySensor.h"
#include "SgScalarInterpolator.h"
#include "SgScript.h"
#include "SgShape.h"
#include "SgSound.h"
#include "SgSphere.h"
#include "SgSphereSensor.h"
#include "SgSpotLight.h"
#include "SgSwitch.h"
#include "SgText.h"
#include "SgTextureCoordinate.h"
#include "SgTextureTransform.h"
#include "SgTimeSensor.h"
#include "SgTouchSensor.h"
#include "SgTransform.h"
#include "SgViewpoint.h"
#include "SgVisibilitySensor.h"
#include "SgWorldInfo.h"

namespace {
const char* const kNodeNames[] = {
    "Group",
    "Transform",
    "Anchor",
    "Collision",
    "Billboard",
    "Inline",
    "LOD",
    "Switch",
    "DirectionalLight",
    "PointLight",
    "SpotLight",
    "Shape",
    "AudioClip",
    "Sound",
    "Script",
    "WorldInfo",
    "ProximitySensor",
    "TimeSensor",
    "VisibilitySensor",
    "TouchSensor",
    "CylinderSensor",
    "SphereSensor",
    "PlaneSensor",
    "Sphere",
    "Box",
    "Cylinder",
    "Cone",
    "Text",
    "PointSet",
    "IndexedLineSet",
    "IndexedFaceSet",
    "Extrusion",
    "ElevationGrid",
    "Coordinate",
    "Normal",
    "Color",
    "TextureCoordinate",
    "Appearance",
    "Material",
    "ImageTexture",
    "PixelTexture",
    "MovieTexture",
    "TextureTransform",
    "FontStyle",
    "ScalarInterpolator",
    "PositionInterpolator",
    "CoordinateInterpolator",
    "OrientationInterpolator",
    "NormalInterpolator",
    "ColorInterpolator",
    "Viewpoint",
    "Fog",
    "Background",
    "NavigationInfo",
    nullptr};
}

const char* const* SgPartitionNodeNames()
{
    return kNodeNames;
}

SgNode* SgPartitionNewNode(int index)
{
    switch (index) {
    case 0:
        return new (std::nothrow) SgGroup();
    case 1:
        return new (std::nothrow) SgTransform();
    case 2:
        return new (std::nothrow) SgAnchor();
    case 3:
        return new (std::nothrow) SgCollision();
    case 4:
        return new (std::nothrow) SgBillboard();
    case 5:
        return new (std::nothrow) SgInline();
    case 6:
        return new (std::nothrow) SgLOD();
    case 7:
        return new (std::nothrow) SgSwitch();
    case 8:
        return new (std::nothrow) SgDirectionalLight();
    case 9:
        return new (std::nothrow) SgPointLight();
    case 10:
        return new (std::nothrow) SgSpotLight();
    case 11:
        return new (std::nothrow) SgShape();
    case 12:
        return new (std::nothrow) SgAudioClip();
    case 13:
        return new (std::nothrow) SgSound();
    case 14:
        return new (std::nothrow) SgScript();
    case 15:
        return new (std::nothrow) SgWorldInfo();
    case 16:
        return new (std::nothrow) SgProximitySensor();
    case 17:
        return new (std::nothrow) SgTimeSensor();
    case 18:
        return new (std::nothrow) SgVisibilitySensor();
    case 19:
        return new (std::nothrow) SgTouchSensor();
    case 20:
        return new (std::nothrow) SgCylinderSensor();
    case 21:
        return new (std::nothrow) SgSphereSensor();
    case 22:
        return new (std::nothrow) SgPlaneSensor();
    case 23:
        return new (std::nothrow) SgSphere();
    case 24:
        return new (std::nothrow) SgBox();
    case 25:
        return new (std::nothrow) SgCylinder();
    case 26:
        return new (std::nothrow) SgCone();
    case 27:
        return new (std::nothrow) SgText();
    case 28:
        return new (std::nothrow) SgPointSet();
    case 29:
        return new (std::nothrow) SgIndexedLineSet();
    case 30:
        return new (std::nothrow) SgIndexedFaceSet();
    case 31:
        return new (std::nothrow) SgExtrusion();
    case 32:
        return new (std::nothrow) SgElevationGrid();
    case 33:
        return new (std::nothrow) SgCoordinate();
    case 34:
        return new (std::nothrow) SgNormal();
    case 35:
        return new (std::nothrow) SgColor();
    case 36:
        return new (std::nothrow) SgTextureCoordinate();
    case 37:
        return new (std::nothrow) SgAppearance();
    case 38:
        return new (std::nothrow) SgMaterial();
    case 39:
        return new (std::nothrow) SgImageTexture();
    case 40:
        return new (std::nothrow) SgPixelTexture();
    case 41:
        return new (std::nothrow) SgMovieTexture();
    case 42:
        return new (std::nothrow) SgTextureTransform();
    case 43:
        return new (std::nothrow) SgFontStyle();
    case 44:
        return new (std::nothrow) SgScalarInterpolator();
    case 45:
        return new (std::nothrow) SgPositionInterpolator();
    case 46:
        return new (std::nothrow) SgCoordinateInterpolator();
    case 47:
        return new (std::nothrow) SgOrientationInterpolator();
    case 48:
        return new (std::nothrow) SgNormalInterpolator();
    case 49:
        return new (std::nothrow) SgColorInterpolator();
    case 50:
        return new (std::nothrow) SgViewpoint();
    case 51:
        return new (std::nothrow) SgFog();
    case 52:
        return new (std::nothrow) SgBackground();
    case 53:
        return new (std::nothrow) SgNavigationInfo();
    default:
        return nullptr;
    }
}
