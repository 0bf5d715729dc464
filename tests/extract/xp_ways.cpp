// Linked into extract_test_xp: step 0 without the functions of later
// Windows, the way it runs on Windows XP.  Wine exports them in every
// Windows version it imitates, so they are taken as absent instead.
#include "engine/system/VistaFunctions.h"

namespace {

const bool kXpWays = (g_findLaterWindowsFunctions = false, true);

}  // namespace
