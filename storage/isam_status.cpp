/*
 * Holds the shared status; IsamSetDosError leaves IsamSuccess unchanged, so here only IsamSetError
 * marks an operation failed.
 */
#include "storage/isam_status.h"

bool IsamSuccess = true;
int IsamError = 0;
int IsamDosError = 0;

void ClearIsamStatus() {
    IsamSuccess = true;
    IsamError = 0;
    IsamDosError = 0;
}

void IsamSetError(int err) {
    IsamSuccess = false;
    IsamError = err;
}

void IsamSetDosError(int winErr) {
    if (IsamDosError == 0) IsamDosError = winErr;
}
