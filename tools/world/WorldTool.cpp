// Builds "areas.bin" from the world's text files, and dumps an "areas.bin" (as
// the world editor writes it) back to text for review.
//
//   quilmora_worldtool build [--lenient] -o areas.bin world/*.txt
//   quilmora_worldtool dump areas.bin [-o world.txt]
//
// build checks every rule of a designed world unless --lenient, which keeps only
// the rules of the game's loader (for rebuilding a dumped editor file).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/world/WorldText.h"

// Reads in chunks until fread returns 0, which can mean either the end of the file or an error. On
// a read error the function returns false, but bytes still holds what arrived before it.
static bool ReadFile(const char* path, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    bytes.clear();
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // The error flag must be asked for before fclose, because the stream can't be used afterwards.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

static bool WriteFile(const char* path, const void* data, size_t size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose flushes what is still buffered, so a full disk may show up only here. It stands first
    // in the condition so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

static int Usage()
{
    std::fprintf(stderr,
        "usage: quilmora_worldtool build [--lenient] -o areas.bin FILE.txt...\n"
        "       quilmora_worldtool dump areas.bin [-o FILE.txt]\n");
    // Status 2 marks a wrong command line, while failures during the work return 1.
    return 2;
}

static int Build(int argc, char** argv)
{
    const char* output = nullptr;
    bool lenient = false;
    std::vector<const char*> inputs;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (std::strcmp(argv[i], "--lenient") == 0)
            lenient = true;
        else
            inputs.push_back(argv[i]);
    }
    if (!output || inputs.empty())
        return Usage();
    WorldSource world;
    std::vector<std::string> errors;
    for (const char* path : inputs) {
        std::vector<uint8_t> bytes;
        if (!ReadFile(path, bytes)) {
            std::fprintf(stderr, "%s: cannot be read\n", path);
            return 1;
        }
        // Each file adds to the same world and the same error list, so one run can report mistakes
        // from several files. An unreadable file, by contrast, ends the run at once.
        ParseWorldText(std::string(bytes.begin(), bytes.end()), path, world, errors);
    }
    // Each check runs only if nothing failed before it, so its messages aren't mere consequences
    // of earlier errors. The loader's rules below apply with --lenient too.
    if (errors.empty() && !lenient)
        CheckWorldDesign(world, errors);
    if (errors.empty())
        CheckLoadable(world.areas.data(), world.size, errors);
    for (const std::string& e : errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    // The output is opened only after this point, so a world with problems leaves an existing file
    // untouched.
    if (!errors.empty()) {
        std::fprintf(stderr, "world layout: %zu problem(s), %s not written\n", errors.size(), output);
        return 1;
    }
    std::vector<uint8_t> file = EncodeAreasFile(world.areas.data(), world.size);
    if (!WriteFile(output, file.data(), file.size())) {
        std::fprintf(stderr, "%s: cannot be written\n", output);
        return 1;
    }
    return 0;
}

static int Dump(int argc, char** argv)
{
    const char* input = nullptr;
    const char* output = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (!input)
            input = argv[i];
        else
            return Usage();
    }
    if (!input)
        return Usage();
    std::vector<uint8_t> bytes;
    if (!ReadFile(input, bytes)) {
        std::fprintf(stderr, "%s: cannot be read\n", input);
        return 1;
    }
    std::vector<AreaDef> areas;
    int size = 0;
    std::string error;
    if (!DecodeAreasFile(bytes, areas, size, error)) {
        std::fprintf(stderr, "%s: %s\n", input, error.c_str());
        return 1;
    }
    size_t used = 8 + sizeof(AreaDef) * areas.size();
    // The comparison also guards the subtraction, since size_t would wrap around if used were the
    // larger.
    if (bytes.size() > used)
        std::fprintf(stderr, "%s: %zu bytes after the last cell are left out\n", input, bytes.size() - used);
    // The game would refuse such a file; the dump still shows it, with the reasons.
    std::vector<std::string> problems;
    // Problems found here go to stderr and don't change the exit status, so the dump on stdout
    // stays pure text.
    CheckLoadable(areas.data(), size, problems);
    for (const std::string& p : problems)
        std::fprintf(stderr, "%s: %s\n", input, p.c_str());
    std::string text = DumpWorldText(areas.data(), size);
    if (!output)
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
    if (!WriteFile(output, text.data(), text.size())) {
        std::fprintf(stderr, "%s: cannot be written\n", output);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    if (std::strcmp(argv[1], "build") == 0)
        return Build(argc, argv);
    if (std::strcmp(argv[1], "dump") == 0)
        return Dump(argc, argv);
    return Usage();
}
