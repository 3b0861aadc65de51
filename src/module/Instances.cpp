/*
 * Defines the pointer to the latest report window, null at first.
 */
#include "module/Instances.h"

TF_RAnaliticoCompra *F_RAnaliticoCompra = nullptr;
