#include "render/Texture.h"

#include <SDL_opengl.h>
#include <tinyxml.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/Paths.h"
#include "base/Utils.h"
#include "base/XmlText.h"
#include "render/Batch.h"
#include "render/ImageDecode.h"

TextureTable textureTable;
uint32_t textureTableVersion = 0;

static const Texture kBlankTexture;

int GetTexture(const std::string& name)
{
    auto found = textureTable.textureIndex.find(name);
    if (found != textureTable.textureIndex.end())
        return found->second;
    int index = (int)textureTable.textures.size();
    textureTable.textures.push_back(Texture());
    textureTable.textureIndex[name] = index;
    return index;
}

const Texture& TextureAt(int index)
{
    if (index < 0 || index >= (int)textureTable.textures.size())
        return kBlankTexture;
    return textureTable.textures[index];
}

// The part of a file name before its first '.'.
static std::string NameOfFile(const std::string& file)
{
    return file.substr(0, file.find('.'));
}

// An integer attribute the way "%d" reads it: its leading integer, else 0. Read
// with strtol so that a damaged atlas's overlong number saturates instead of
// overflowing.
static int IntAttribute(const TiXmlElement& element, const char* attribute)
{
    const char* text = element.Attribute(attribute);
    if (!text)
        return 0;
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

// A hot-spot coordinate in pixels: a number, or a percentage of the extent.
static float HotSpotAttribute(const TiXmlElement& element, const char* attribute, int extent)
{
    const char* text = element.Attribute(attribute);
    if (!text)
        return 0.0f;
    std::string number = text;
    bool percent = !number.empty() && number.back() == '%';
    if (percent)
        number.pop_back();
    // As "%f" reads it, without its undefined result on overflow: no number gives 0.
    float value = strtof(number.c_str(), nullptr);
    return percent ? (float)extent * value * 0.01f : value;
}

static void ReadAtlas(int page, const std::string& name)
{
    size_t size = 0;
    char* bytes = (char*)ReadDataFile((name + ".xml").c_str(), &size);
    if (!bytes)
        return;
    // TinyXML parses a terminated string: exactly the bytes read.
    std::string text(bytes, size);
    free(bytes);
    if (!XmlNestingWithin(text, kXmlMaxNesting))
        return;
    TiXmlDocument document;
    document.Parse(text.c_str());
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return;
    const float inverseWidth = 1.0f / textureTable.textures[page].width;
    const float inverseHeight = 1.0f / textureTable.textures[page].height;
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        std::string spriteName;
        element->QueryStringAttribute("n", &spriteName);
        int x = IntAttribute(*element, "x");
        int y = IntAttribute(*element, "y");
        int w = IntAttribute(*element, "w");
        int h = IntAttribute(*element, "h");
        int offsetX = IntAttribute(*element, "oX");
        int offsetY = IntAttribute(*element, "oY");
        float hotX = HotSpotAttribute(*element, "hx", w);
        float hotY = HotSpotAttribute(*element, "hy", h);
        int index = GetTexture(spriteName);
        Texture& sprite = textureTable.textures[index];
        // An atlas must not turn a loaded page (its own included) into a sprite:
        // its texture object would be lost and its sprites left without a page.
        if (index == page || sprite.glName != -1)
            continue;
        sprite.glName = -1;
        sprite.parent = page;
        sprite.width = (float)w;
        sprite.height = (float)h;
        sprite.originX = hotX - (float)offsetX;
        sprite.originY = hotY - (float)offsetY;
        sprite.u0 = (float)x * inverseWidth;
        // The sums in 64 bits: a damaged atlas may hold values near the int limits.
        sprite.u1 = (float)((int64_t)x + w) * inverseWidth;
        sprite.v0 = (float)y * inverseHeight;
        sprite.v1 = (float)((int64_t)y + h) * inverseHeight;
    }
}

void LoadTexture(const std::string& file, const std::string& name, bool linear)
{
    const std::string pageName = name.empty() ? NameOfFile(file) : name;
    int index = GetTexture(pageName);
    if (textureTable.textures[index].parent != -1 || textureTable.textures[index].glName != -1)
        return;
    textureTableVersion++;
    GLuint object = 0;
    glGenTextures(1, &object);
    textureTable.textures[index].glName = (int)object;
    glBindTexture(GL_TEXTURE_2D, object);
    GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ImageSize size = LoadImageToTexture(file);
    Texture& page = textureTable.textures[index];
    const float inverseWidth = 1.0f / (float)size.width;
    const float inverseHeight = 1.0f / (float)size.height;
    page.parent = -1;
    page.width = (float)size.width;
    page.height = (float)size.height;
    page.originX = 0.0f;
    page.originY = 0.0f;
    page.u0 = 0.0f;
    page.u1 = (float)size.width * inverseWidth;
    page.v0 = 0.0f;
    page.v1 = (float)size.height * inverseHeight;
    ReadAtlas(index, pageName);
}

// The largest page side the renderer can use: the driver's limit, capped.
static int MaxPageSide()
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    return limit < kMaxPageSide ? (int)limit : kMaxPageSide;
}

ImageSize LoadImageToTexture(const std::string& file)
{
    size_t size = 0;
    void* bytes = ReadDataFile(file.c_str(), &size);
    DecodedImage decoded = DecodeImage(bytes, size, MaxPageSide());
    free(bytes);
    if (!decoded.pixels)
        FatalError("stbi_load_from_memory failed: %s", file.c_str());
    ImageSize image;
    image.width = decoded.width;
    image.height = decoded.height;
    GLenum format = decoded.channels == 3 ? GL_RGB : GL_RGBA;
    if (decoded.channels == 3 || decoded.channels == 4) {
        // Rows are tightly packed; the default 4-byte alignment would read past
        // the end of an RGB image whose rows are not a multiple of 4 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(
            GL_TEXTURE_2D, 0, (GLint)format, image.width, image.height, 0, format, GL_UNSIGNED_BYTE, decoded.pixels);
    }
    FreeDecodedImage(decoded);
    return image;
}

void UnloadTexture(const std::string& file)
{
    int index = GetTexture(NameOfFile(file));
    Texture& record = textureTable.textures[index];
    if (record.glName != -1) {
        GLuint object = (GLuint)record.glName;
        glDeleteTextures(1, &object);
        record.glName = -1;
    }
}

void FreeAllTextures()
{
    for (const Texture& record : textureTable.textures) {
        if (record.glName != -1) {
            GLuint object = (GLuint)record.glName;
            glDeleteTextures(1, &object);
        }
    }
    textureTableVersion++;
    textureTable.textures.clear();
    textureTable.textureIndex.clear();
    delete[] vertexBuffer;
    vertexBuffer = nullptr;
    vertexCount = 0;
}
