/* A DLL that a test plants beside itself or in its current directory:
   loading it by name must not find it once the search is restricted. */
__declspec(dllexport) int NuvraPlanted(void) { return 42; }
