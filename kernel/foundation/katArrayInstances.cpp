// The array instances that hosts link against, compiled whole into the kernel library.
#include "StrPtr.h"
#include "katArray.h"
#include "katSmartPointer.h"

class kaxSimpleBox;

template class katArray<StrPtr>;
template class katArray<NCRegularStrPtr>;
template class katArray<kaxSimpleBox *>;
template class katSmartPointer<katArray<StrPtr>>;
template class katSmartPointer<katArray<NCRegularStrPtr>>;
template class katSmartPointer<katArray<kaxSimpleBox *>>;
