#pragma once
// The document: it holds nothing and reads and writes nothing. The scene lives in the view and the
// kernel; the document only carries the window title and the scene's modified flag.
#include "afxwin.h"

class CVEGA1stDoc : public CDocument {
    DECLARE_DYNCREATE(CVEGA1stDoc)
public:
    CVEGA1stDoc() = default;
    // The view asks about saving the scene (New, Open, closing the frame): the framework's own
    // question would follow the view's answer with a second one.
    BOOL SaveModified() override { return TRUE; }
};
