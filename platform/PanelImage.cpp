/*
 * Both pointers are null from constant initialisation, before any dynamic initialiser runs.
 */
#include "platform/PanelImage.h"

constinit TProgramImages ProgramImages;
