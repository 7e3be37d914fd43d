// The program's one application object; the class library's WinMain runs it.
#include "app/TapdeckApp.h"

CTapdeckApp theApp;
