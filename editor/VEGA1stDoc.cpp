/*
 * Lets the framework create the document from its runtime class.
 */
#include "VEGA1stDoc.h"

IMPLEMENT_DYNCREATE(CVEGA1stDoc, CDocument)
