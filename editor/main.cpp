// Lulospin: the framework runs the application object's start-up and message loop.
#include "afxwin.h"

int main(int argc, char **argv)
{
    return AfxWinMain(argc, argv);
}
