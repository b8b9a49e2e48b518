// Registry set-up for the scene tests: the saver's settings key and the car keys.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// Deletes the saver's settings key (per user) and the cars key (per user and per machine).
void ClearSceneRegistry();
void SetDword(HKEY root, const std::string& subKey, const char* name, uint32_t value);
void SetText(HKEY root, const std::string& subKey, const char* name, const std::string& text);
std::string GetText(HKEY root, const std::string& subKey, const char* name);
// "Software\Quillmark\Orvanta 3D\Cars\<car>".
std::string CarKey(const std::string& car);
// Installs a car per machine: its "Path".
void InstallCar(const std::string& car, const std::string& path);
// A file that exists, for car paths.
std::string ExistingFile();
