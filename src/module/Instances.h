#pragma once

class TF_RAnaliticoCompra;

// The report window of the latest Ex_F_RAnaliticoCompra call; each call overwrites it.
extern TF_RAnaliticoCompra *F_RAnaliticoCompra;
