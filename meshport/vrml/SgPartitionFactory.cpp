// The node factory of the partition: each VRML 97 node name creates the class of the same name with
// the prefix Sg, in the order of the name table.
#include <new>
#include "SgObject.h"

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
// The position of a name in this table is its node number, and SgPartitionNewNode switches on the
// same numbers: "Group" is entry 0 and case 0, "Shape" is entry 11 and case 11, "NavigationInfo"
// is entry 53 and case 53. Nothing checks the pairing when compiling, so a name inserted in the
// middle shifts the names after it and their cases would create the wrong class. A new type goes
// just before the closing null together with a new case 54. That null is the only mark of the end,
// as no length is exported.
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

// Gives a caller the table to search by name; the position found there is the index to hand to
// SgPartitionNewNode. A search must stop at the null entry, which has no case in the switch.
const char* const* SgPartitionNodeNames()
{
    // The array has static storage, so the pointer stays good for the whole run and must not be
    // freed.
    return kNodeNames;
}

// Creates a default constructed node for a position in the name table, for example 24 for "Box",
// which gives an SgBox. The object comes from new and is returned as a plain pointer, with no
// reference kept here, so the caller has to take charge of it. A caller should test for null
// before using the result.
SgNode* SgPartitionNewNode(int index)
{
    // The cases are written out because each one names a different class; the numbers have to
    // follow the table by hand.
    switch (index) {
    case 0:
        return new (SgNoThrow) SgGroup();
    case 1:
        return new (SgNoThrow) SgTransform();
    case 2:
        return new (SgNoThrow) SgAnchor();
    case 3:
        return new (SgNoThrow) SgCollision();
    case 4:
        return new (SgNoThrow) SgBillboard();
    case 5:
        return new (SgNoThrow) SgInline();
    case 6:
        return new (SgNoThrow) SgLOD();
    case 7:
        return new (SgNoThrow) SgSwitch();
    case 8:
        return new (SgNoThrow) SgDirectionalLight();
    case 9:
        return new (SgNoThrow) SgPointLight();
    case 10:
        return new (SgNoThrow) SgSpotLight();
    case 11:
        return new (SgNoThrow) SgShape();
    case 12:
        return new (SgNoThrow) SgAudioClip();
    // Entries 12 to 15 are AudioClip, Sound, Script and WorldInfo. The order is that of the table
    // and not alphabetical like the includes, so the include list is no guide to the numbers.
    case 13:
        return new (SgNoThrow) SgSound();
    case 14:
        return new (SgNoThrow) SgScript();
    case 15:
        return new (SgNoThrow) SgWorldInfo();
    case 16:
        return new (SgNoThrow) SgProximitySensor();
    case 17:
        return new (SgNoThrow) SgTimeSensor();
    case 18:
        return new (SgNoThrow) SgVisibilitySensor();
    case 19:
        return new (SgNoThrow) SgTouchSensor();
    case 20:
        return new (SgNoThrow) SgCylinderSensor();
    case 21:
        return new (SgNoThrow) SgSphereSensor();
    case 22:
        return new (SgNoThrow) SgPlaneSensor();
    case 23:
        return new (SgNoThrow) SgSphere();
    case 24:
        return new (SgNoThrow) SgBox();
    case 25:
        return new (SgNoThrow) SgCylinder();
    case 26:
        return new (SgNoThrow) SgCone();
    case 27:
        return new (SgNoThrow) SgText();
    case 28:
        return new (SgNoThrow) SgPointSet();
    case 29:
        return new (SgNoThrow) SgIndexedLineSet();
    case 30:
        return new (SgNoThrow) SgIndexedFaceSet();
    case 31:
        return new (SgNoThrow) SgExtrusion();
    case 32:
        return new (SgNoThrow) SgElevationGrid();
    case 33:
        return new (SgNoThrow) SgCoordinate();
    case 34:
        return new (SgNoThrow) SgNormal();
    case 35:
        return new (SgNoThrow) SgColor();
    case 36:
        return new (SgNoThrow) SgTextureCoordinate();
    case 37:
        return new (SgNoThrow) SgAppearance();
    case 38:
        return new (SgNoThrow) SgMaterial();
    case 39:
        return new (SgNoThrow) SgImageTexture();
    case 40:
        return new (SgNoThrow) SgPixelTexture();
    case 41:
        return new (SgNoThrow) SgMovieTexture();
    case 42:
        return new (SgNoThrow) SgTextureTransform();
    case 43:
        return new (SgNoThrow) SgFontStyle();
    // The six interpolators take 44 to 49 in the order scalar, position, coordinate, orientation,
    // normal, color. Their names are close to those of the property nodes at 33 to 35, so check
    // both ends when editing: 33 is Coordinate, while 46 is CoordinateInterpolator.
    case 44:
        return new (SgNoThrow) SgScalarInterpolator();
    case 45:
        return new (SgNoThrow) SgPositionInterpolator();
    case 46:
        return new (SgNoThrow) SgCoordinateInterpolator();
    case 47:
        return new (SgNoThrow) SgOrientationInterpolator();
    case 48:
        return new (SgNoThrow) SgNormalInterpolator();
    case 49:
        return new (SgNoThrow) SgColorInterpolator();
    case 50:
        return new (SgNoThrow) SgViewpoint();
    case 51:
        return new (SgNoThrow) SgFog();
    case 52:
        return new (SgNoThrow) SgBackground();
    case 53:
        return new (SgNoThrow) SgNavigationInfo();
    // Reached for a negative index, and for 54 and above, where 54 is the position of the closing
    // null. A failed name search that yields such an index therefore ends in null and creates no
    // node.
    default:
        return nullptr;
    }
}
