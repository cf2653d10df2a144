// Hands every input to the built VST3 bundle as a host does when it opens a project: through the
// bundle's entry point, the audio component's setState. The component is made once; the seed is
// its own saved state (with the trailer JUCE's wrapper appends), and one with edited values.

#include "FuzzHome.h"
#include "formats/vst3/MemoryStream.h"
#include "formats/vst3/SdkInterfaces.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;

// Set once at start-up and then shared by every input, so whatever state one input leaves behind
// is what the next one meets.
Vst::IComponent* component = nullptr;

// Ends the process with exit code 2. Because it never returns, createComponent can finish on a
// call to it without returning a value.
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "vst3 fuzz: %s\n", what);
    std::exit (2);
}

Vst::IComponent* createComponent (const char* bundle)
{
    const std::filesystem::path path (bundle);
    // The library takes the bundle's name without its extension: "Name.vst3" gives
    // Contents/x86_64-linux/Name.so.
    const auto binary = path / "Contents" / "x86_64-linux" / (path.stem().string() + ".so");
    // RTLD_NOW resolves every symbol at once, so an incomplete library is reported here and not in
    // the middle of a run. The handle is never closed, since the component's code lives in the
    // library.
    auto* module = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
        fail (dlerror());

    using EntryFunction = bool (*) (void*);
    using FactoryFunction = IPluginFactory*(PLUGIN_API*) ();

    // On Linux the module's entry function takes the dlopen handle and has to succeed before the
    // factory is asked for.
    if (auto* entry = reinterpret_cast<EntryFunction> (dlsym (module, "ModuleEntry")); entry == nullptr || ! entry (module))
        fail ("ModuleEntry");

    auto* getFactory = reinterpret_cast<FactoryFunction> (dlsym (module, "GetPluginFactory"));
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;

    if (factory == nullptr)
        fail ("GetPluginFactory");

    // Takes the first class in the audio effect category and skips the others, such as an edit
    // controller.
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};

        if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;

        void* made = nullptr;

        if (factory->createInstance (info.cid, Vst::IComponent_iid, &made) != kResultOk || made == nullptr)
            fail ("createInstance");

        auto* created = static_cast<Vst::IComponent*> (made);

        if (created->initialize (nullptr) != kResultOk)
            fail ("initialize");

        return created;
    }

    fail ("no audio component");
}

/** Collects what the component writes. */
struct Sink final : corvel::Counted<IBStream>
{
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        // The comma expression clears the caller's pointer before refusing, so a refused query
        // leaves no stale address behind.
        if (! corvel::sameId (queried, FUnknown_iid) && ! corvel::sameId (queried, IBStream_iid))
            return *obj = nullptr, kNoInterface;

        // The caller receives a reference of its own and has to release it.
        addRef();
        *obj = static_cast<IBStream*> (this);
        return kResultOk;
    }

    tresult PLUGIN_API read (void*, int32, int32*) override { return kResultFalse; }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* written) override
    {
        // Writes only ever append, as seek is refused; that is why tell can answer with the size.
        bytes.insert (bytes.end(), static_cast<unsigned char*> (buffer), static_cast<unsigned char*> (buffer) + numBytes);

        if (written != nullptr)
            *written = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64, int32, int64*) override { return kResultFalse; }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = static_cast<int64> (bytes.size());
        return kResultOk;
    }

    std::vector<unsigned char> bytes;
};

testing_fuzz::Bytes savedState()
{
    auto* sink = new Sink();
    component->getState (sink);
    // Copied before the release, which may destroy the sink and its bytes with it.
    auto bytes = sink->bytes;
    sink->release();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    // Comes before the bundle is loaded, so that its code finds the temporary HOME from the start.
    testing_fuzz::useTemporaryHome();
    const auto* bundle = std::getenv ("CORVEL_VST3_BUNDLE");

    if (bundle == nullptr)
        fail ("set CORVEL_VST3_BUNDLE to the built bundle");

    component = createComponent (bundle);
    const auto saved = savedState();
    std::vector<testing_fuzz::Bytes> seeds { saved };

    // The same state with its first value's first digit changed, so the corpus holds two chunks.
    const std::string key = "value=\"";
    auto edited = saved;
    // Overwrites the character after the opening quote: value="0.5" becomes value="7.5". Without a
    // match the second seed equals the first.
    if (const auto at = std::search (edited.begin(), edited.end(), key.begin(), key.end()); at != edited.end())
        *(at + static_cast<long> (key.size())) = '7';
    seeds.push_back (edited);

    testing_fuzz::seedCorpus (*argc, *argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The stream gets its own copy, because the input buffer belongs to libFuzzer. The result of
    // setState is ignored: refusing an input is a valid outcome.
    auto* stream = new corvel::MemoryStream (std::vector<unsigned char> (data, data + size));
    component->setState (stream);
    stream->release();
    return 0;
}
