// The container instances the library builds once and exports, over the element types
// that exist at this level. Instances over later element types (curves, surfaces,
// bounds, counted attribute and geometry data, properties) are built with those types.
#include "brArray.h"
#include "brBox.h"
#include "brFcSet.h"
#include "brKnot.h"
#include "brMatrix.h"
#include "brPtrAry.h"
#include "brVector.h"

class brPoint;
class brCurve;
class brSurface;
class brCvSeq;
class brSfSet;
class brModel;
class brShell;
class brTpElem;
class brGroup;
class brLayer;
class brFace;
class brLoop;
class brHalf;
class brEdge;
class brVertex;
class brXmlLink;
class brMaterial;
class brTexture;
class brCamera;
class brLight;
class brPosition;

// Plain values.
template class brArray<int>;
template class brArray<double>;
template class brArray<char>;

// Pointers: one code for all of them.
template class brArray<void *>;
template class brArray<char *>;
template class brArray<int *>;
template class brArray<double *>;
template class brArray<brMatrix *>;
template class brArray<brVector *>;
template class brArray<brBox *>;
template class brArray<brKnot *>;
template class brArray<brPoint *>;
template class brArray<brCurve *>;
template class brArray<brSurface *>;
template class brArray<brCvSeq *>;
template class brArray<brSfSet *>;
template class brArray<brModel *>;
template class brArray<brShell *>;
template class brArray<brTpElem *>;
template class brArray<brGroup *>;
template class brArray<brLayer *>;
template class brArray<brFace *>;
template class brArray<brLoop *>;
template class brArray<brHalf *>;
template class brArray<brEdge *>;
template class brArray<brVertex *>;
template class brArray<brXmlLink *>;
template class brArray<brMaterial *>;
template class brArray<brTexture *>;
template class brArray<brCamera *>;
template class brArray<brLight *>;
template class brArray<brPosition *>;

// Nested arrays: element assignment shares the inner storage.
template class brArray<brArray<char>>;
template class brArray<brArray<int>>;
template class brArray<brArray<double>>;
template class brArray<brArray<brMatrix>>;
template class brArray<brArray<brVector>>;

// Value classes.
template class brArray<brMatrix>;
template class brArray<brVector>;
template class brArray<brBox>;
template class brArray<brKnot>;
template class brArray<brFcSet>;

// Pointer arrays.
template class brPtrAry<brGroup>;
template class brPtrAry<brLayer>;
template class brPtrAry<brFace>;
template class brPtrAry<brHalf>;
