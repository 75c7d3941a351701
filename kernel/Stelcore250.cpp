// Stelcore250 is assembled from the kernel's layer modules; this file gives the library a home.
extern "C" const char* kaxLibraryName() { return "Stelcore250"; }
