#pragma once
// The program's own key below a settings root: every setting it keeps lies
// below it.

constexpr const wchar_t* kAppKey = L"Software\\Vellumar\\Arbolite\\";
