/*
 * Turns an errno into a failure with its readable text.
 */
#include "files/FileOperationError.h"

#include "platform/SystemErrorText.h"

FileOperationError FileOperationError::system(int error)
{
    return {Kind::system, error, systemErrorText(error)};
}
