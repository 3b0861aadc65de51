#pragma once

class TF_Erro;

// The module-wide error window: created by the module at load, released by LibExit.
extern TF_Erro *F_Erro;
