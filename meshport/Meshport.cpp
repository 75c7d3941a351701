// Meshport is assembled from its level modules; this file gives the library a home.
extern "C" const char* brLibraryName() { return "Meshport"; }
