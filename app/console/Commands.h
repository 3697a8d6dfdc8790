#pragma once

// The console commands beside convert, extract and options (main.cpp).
int Components(int argc, char** argv);
int Log(int argc, char** argv);
