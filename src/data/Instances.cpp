/*
 * Defines the module-wide data module pointer, null until it is assigned.
 */
#include "data/Instances.h"

TDataModule_Library *DataModule_Library = nullptr;
