/*
 * Defines the shared window pointer, null until a window is assigned.
 */
#include "errors/Instances.h"

TF_Erro *F_Erro = nullptr;
