/*
 * Starts the program by handing CorvaneApplication to JUCE's entry macro.
 */
#include "Application/Program/CorvaneApplication.h"

START_JUCE_APPLICATION (corvane::CorvaneApplication)
