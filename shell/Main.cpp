/*
 * Process entry point; WinMain's result becomes the exit code.
 */
#include "shell/App.h"

int main()
{
    return WinMain();
}
