/* A VST3 bundle's library that fails while it is loaded, one way per build:
   BEHAVIOUR_Abort crashes, BEHAVIOUR_Hang never returns, BEHAVIOUR_NoFactory
   loads but has no factory. Plain C with no SDK: the host looks up only these
   three symbols. */
#include <stdbool.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

#define EXPORTED __attribute__ ((visibility ("default")))

EXPORTED bool ModuleEntry (void* libraryHandle)
{
    (void) libraryHandle;
#if defined(BEHAVIOUR_Abort)
    abort();
#elif defined(BEHAVIOUR_Hang)
    for (;;)
        pause();
#endif
    return true;
}

EXPORTED bool ModuleExit (void) { return true; }

EXPORTED void* GetPluginFactory (void) { return NULL; }
