#pragma once
// The document: it holds nothing and reads and writes nothing. The scene lives in the view and the
// kernel; the document only carries the window title.
#include "afxwin.h"

class CVEGA1stDoc : public CDocument {
    DECLARE_DYNCREATE(CVEGA1stDoc)
public:
    CVEGA1stDoc() = default;
};
