#pragma once

class TDataModule_Library;

// The module-wide data module: created at load, released by LibExit.
extern TDataModule_Library *DataModule_Library;
