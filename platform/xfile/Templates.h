#pragma once

// Templates of the .x format: the layout of a data object's members. A registry holds the
// templates a file declares and falls back to the standard set (Header, Vector, Mesh, Frame,
// the animation templates, the skinning templates...) for the rest.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xfile {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const Guid&) const = default;
    bool IsZero() const { return *this == Guid{}; }
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; false when the text is not of that form.
    static bool Parse(std::string_view text, Guid* out);
    std::string ToString() const;
};
static_assert(sizeof(Guid) == 16);

enum class Primitive : uint8_t {
    None,  // the member is a nested template
    Word,
    Dword,
    Float,
    Double,
    Char,
    Uchar,
    Sword,
    Sdword,
    String,  // STRING, LPSTR, CSTRING, UNICODE
};

// Bytes a value of the type takes in a data object's packed data (strings: a 4-byte index).
uint32_t PrimitiveSize(Primitive type);
// The type a keyword names ("DWORD", "float", "BYTE"...), case-insensitively; None otherwise.
Primitive PrimitiveFromName(std::string_view name);

struct Template;

// One dimension of an array member: a fixed size or the value of an earlier member.
struct ArrayDimension {
    uint32_t size = 0;
    int32_t memberIndex = -1;  // >= 0: the size is the value of that earlier member
};

struct TemplateMember {
    std::string name;
    Primitive type = Primitive::None;
    std::string typeName;                            // for nested templates
    mutable const Template* typeTemplate = nullptr;  // nested template, resolved when first used
    std::vector<ArrayDimension> dimensions;          // empty: not an array
};

enum class Restriction : uint8_t { Closed, Open, Restricted };

struct Template {
    std::string name;
    Guid guid;
    std::vector<TemplateMember> members;
    Restriction restriction = Restriction::Closed;
    std::vector<std::string> allowedChildren;  // for Restricted
};

class TemplateRegistry {
public:
    // A registry seeded with nothing but falling back to the standard templates.
    TemplateRegistry();

    // Adds (or replaces by name) a template declared in a file. Member types are resolved
    // against this registry when first needed.
    const Template* Add(Template tmpl);
    // By exact name, then case-insensitively; the file's own templates before the standard ones.
    const Template* Find(std::string_view name) const;
    const Template* FindByGuid(const Guid& guid) const;
    // Resolves the nested template of a member, caching it; null when unknown.
    const Template* Resolve(const TemplateMember& member) const;

    // The standard templates (an immutable, shared set).
    static const TemplateRegistry& Standard();

private:
    struct StandardTag {};
    explicit TemplateRegistry(StandardTag);
    const Template* FindLocal(std::string_view name) const;

    const TemplateRegistry* fallback_ = nullptr;
    std::deque<Template> templates_;
    std::unordered_map<std::string, const Template*> byName_;
    std::unordered_map<std::string, const Template*> byLowerName_;
};

// The text of the standard template declarations, in the .x text syntax.
std::string_view StandardTemplateText();

}  // namespace xfile
