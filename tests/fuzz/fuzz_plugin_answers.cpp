// Plug-in answers: a library whose answers the fuzzer chooses (looping and
// sharing lists, texts without an end, lengths that claim more than was
// allocated), read through the program's proxy. The sanitizers find what
// is read or freed wrongly; a result longer than what was allocated, or one
// taken from a call that failed, is a finding here.
#include <dlfcn.h>

#include <cstdio>

#include "base/PluginContract.h"
#include "model/plugins/CPluginProxy.h"
#include "tests/fuzz/FuzzSupport.h"

int main(int argc, char** argv)
{
    void* library = dlopen(ARB_CHOSEN_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto choose = reinterpret_cast<void (*)(const char*, size_t)>(dlsym(library, "FuzzPluginChoose"));
    auto create = reinterpret_cast<ArbolitePluginCreateFunction>(dlsym(library, kPluginEntryName));
    if (!choose || !create)
        return 2;
    const std::vector<std::string> seeds = {std::string(64, '\x01'), "\x88\x05\x10\x20\x30\x40\x50\x60\x70\x80",
                                            "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8", std::string("\0\0\0\0", 4)};
    const int status = fuzz::Run(argc, argv, "fuzz_plugin_answers", seeds,
                                 [&](const std::string& input, fuzz::Mutator&) -> std::string {
                                     choose(input.data(), input.size());
                                     GUID clsid;
                                     IUnknown* object = nullptr;
                                     if (FAILED(create("Fuzz.Chosen", &clsid, &object)) || !object)
                                         return "no object";
                                     CPluginProxy proxy(L"chosen", object, clsid);
                                     for (const std::string& name : proxy.GetNames())
                                         proxy.HandlesName(name);
                                     for (int i = 0; i < 4; ++i) {
                                         std::string result = "untouched";
                                         if (!proxy.Call("cn", "value", result) && result != "untouched")
                                             return "a refused call changed the result";
                                         if (result.size() > 64 && result != "untouched")
                                             return "a result longer than any block";
                                     }
                                     return std::string();
                                 });
    dlclose(library);
    return status;
}
