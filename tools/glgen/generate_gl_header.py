#!/usr/bin/env python3
"""Writes a C++ header of OpenGL (or WGL) names from a Khronos registry file.

The header declares the registry's types, its enumerants as macros and, for
every command of the chosen version and extensions, an inline function of
the command's own name that calls through a table of pointers. The table is
filled at run time by whoever owns the context (on Windows, through
wglGetProcAddress), so the code that draws calls glClear and friends as it
would with any GL header.

  generate_gl_header.py --registry gl.xml --api gl --version 3.3 --profile core \
      --extension GL_EXT_texture_compression_s3tc --namespace wavenel::gl --output gl_functions.h

Commands of the version come first in the table (a context of that version
must supply them all); the extensions' commands follow.
"""

import argparse
import re
import sys
import xml.etree.ElementTree as ET

# The registry types GL's fixed-width types through khrplatform.h; the
# standard's own types say the same with nothing else to include.
KHRONOS_TYPES = {
    "khronos_int8_t": "std::int8_t",
    "khronos_uint8_t": "std::uint8_t",
    "khronos_int16_t": "std::int16_t",
    "khronos_uint16_t": "std::uint16_t",
    "khronos_int32_t": "std::int32_t",
    "khronos_uint32_t": "std::uint32_t",
    "khronos_int64_t": "std::int64_t",
    "khronos_uint64_t": "std::uint64_t",
    "khronos_intptr_t": "std::intptr_t",
    "khronos_ssize_t": "std::ptrdiff_t",
    "khronos_float_t": "float",
}

# Suffixes for enumerants the registry gives a wider or unsigned type.
ENUM_SUFFIXES = {None: "", "u": "u", "ull": "ull"}

# Include guards of the system's and Khronos' GL headers: defined here so a
# later include of one of them declares nothing that clashes with ours.
GUARDS = {
    "gl": ["__gl_h_", "__GL_H__", "__glext_h_", "__gl_glext_h_", "__glcorearb_h_", "__gl_glcorearb_h_"],
    "wgl": ["__wglext_h_", "__wgl_wglext_h_"],
}


def parse_version(text):
    major, minor = text.split(".")
    return int(major), int(minor)


def applies(element, api, profile):
    """Whether a require/remove block or an element is meant for this api and profile."""
    element_api = element.get("api")
    element_profile = element.get("profile")
    return (element_api in (None, api)) and (element_profile in (None, profile))


def collect_interface(root, api, version, profile, extensions):
    """The enumerants, commands and types to declare, and which commands the version itself has."""
    enums, commands, types = [], [], []
    version_commands = set()

    def add(items, name):
        if name not in items:
            items.append(name)

    removed = set()
    for feature in root.findall("feature"):
        if feature.get("api") != api or parse_version(feature.get("number")) > version:
            continue
        for block in feature:
            if not applies(block, api, profile):
                continue
            for item in block:
                name = item.get("name")
                if block.tag == "remove":
                    removed.add(name)
                elif item.tag == "enum":
                    add(enums, name)
                elif item.tag == "command":
                    add(commands, name)
                elif item.tag == "type":
                    add(types, name)
    enums = [e for e in enums if e not in removed]
    commands = [c for c in commands if c not in removed]
    version_commands.update(commands)

    known = {e.get("name"): e for e in root.findall("extensions/extension")}
    for name in extensions:
        extension = known.get(name)
        if extension is None:
            sys.exit(f"generate_gl_header: {name} is not in the registry")
        if api not in extension.get("supported", "").split("|"):
            sys.exit(f"generate_gl_header: {name} is not an extension of {api}")
        for block in extension.findall("require"):
            if not applies(block, api, profile):
                continue
            for item in block:
                if item.tag == "enum":
                    add(enums, item.get("name"))
                elif item.tag == "command":
                    add(commands, item.get("name"))
                elif item.tag == "type":
                    add(types, item.get("name"))
    return enums, commands, types, version_commands


def element_text(element, rename=None, apientry="WAVENEL_GL_APIENTRY"):
    """The C text of a registry element; its <name> optionally renamed."""
    parts = [element.text or ""]
    for child in element:
        if child.tag == "name" and rename is not None:
            parts.append(rename(child.text))
        elif child.tag == "apientry":
            parts.append(apientry)
        else:
            parts.append(element_text(child, rename, apientry))
        parts.append(child.tail or "")
    return "".join(parts)


def map_khronos(text):
    return re.sub(r"\bkhronos_\w+\b", lambda m: KHRONOS_TYPES.get(m.group(0), m.group(0)), text)


class Command:
    def __init__(self, element):
        proto = element.find("proto")
        self.name = proto.find("name").text
        self.result = map_khronos(element_text(proto, rename=lambda _: "")).strip()
        self.params = []
        for param in element.findall("param"):
            name = param.find("name").text
            # The suffix keeps parameter names such as near and far clear of
            # the macros of the same name in the Windows headers.
            declaration = map_khronos(element_text(param, rename=lambda n: n + "_")).strip()
            self.params.append((declaration, name + "_"))
        self.types = {t.text for t in element.iter("ptype")}


def referenced_types(root, api, commands, required):
    """Every type the declarations need, with the types those need, in registry order."""
    by_name = {}
    for element in root.findall("types/type"):
        if element.get("api") not in (None, api):
            continue
        name = element.get("name") or element.findtext("name")
        by_name[name] = element
    wanted = set(required)
    for command in commands:
        wanted |= command.types
    pending = list(wanted)
    while pending:
        element = by_name.get(pending.pop())
        if element is None:
            continue
        needs = element.get("requires")
        if needs and needs not in wanted:
            wanted.add(needs)
            pending.append(needs)
    ordered = []
    for name, element in by_name.items():
        if name in wanted and name != "khrplatform":
            text = map_khronos(element_text(element)).strip()
            # Placeholders (Windows' own types in the WGL registry) come
            # from <windows.h>, and includes are this header's own.
            if text and not text.startswith("#include"):
                ordered.append(text)
    return ordered


def enum_values(root, api, names):
    values = {}
    for group in root.findall("enums"):
        for element in group.findall("enum"):
            if element.get("api") not in (None, api):
                continue
            values.setdefault(element.get("name"), element.get("value") + ENUM_SUFFIXES[element.get("type")])
    missing = [n for n in names if n not in values]
    if missing:
        sys.exit("generate_gl_header: no value for " + ", ".join(missing))
    return [(n, values[n]) for n in names]


def pointer_type(command):
    params = ", ".join(p for p, _ in command.params) or "void"
    return f"{command.result} (WAVENEL_GL_APIENTRY*)({params})"


def write_header(out, args, types, enums, commands, version_count):
    ns = args.namespace
    out.write("// Generated by tools/glgen/generate_gl_header.py from " + args.registry + ": do not edit.\n")
    out.write(f"// {args.api} {args.version} {args.profile or ''}".rstrip() + (", " + ", ".join(args.extension) if args.extension else "") + "\n")
    out.write("#pragma once\n\n")
    for guard in GUARDS.get(args.api, []):
        out.write(f"#ifndef {guard}\n#define {guard}\n#endif\n")
    out.write("\n#include <array>\n#include <cstddef>\n#include <cstdint>\n")
    for include in args.include:
        out.write(f"#include {include}\n")
    out.write("\n#ifndef WAVENEL_GL_APIENTRY\n#if defined(_WIN32) && !defined(_WIN64)\n"
              "#define WAVENEL_GL_APIENTRY __stdcall\n#else\n#define WAVENEL_GL_APIENTRY\n#endif\n#endif\n\n")
    for text in types:
        out.write(text + "\n")
    out.write("\n")
    for name, value in enums:
        out.write(f"#define {name} {value}\n")
    out.write(f"\nnamespace {ns} {{\n\n")
    out.write("// A command's address as the loader finds it; cast back to its own type on each call.\n")
    out.write("using Proc = void (*)();\n\n")
    out.write(f"// The first commands of the table are {args.api} {args.version}'s own (a context of that\n"
              "// version supplies them all); the extensions' follow.\n")
    out.write(f"inline constexpr std::size_t versionCommandCount = {version_count};\n")
    out.write(f"inline constexpr std::size_t commandCount = {len(commands)};\n\n")
    out.write("// The commands' names, in the order of the table.\n")
    out.write("inline constexpr std::array<const char*, commandCount> commandNames{\n")
    for command in commands:
        out.write(f"    \"{command.name}\",\n")
    out.write("};\n\n")
    out.write("// The commands' addresses; empty until loaded for a current context.\n")
    out.write("inline std::array<Proc, commandCount> commandTable{};\n\n")
    out.write(f"}}  // namespace {ns}\n\n")
    for index, command in enumerate(commands):
        params = ", ".join(p for p, _ in command.params)
        arguments = ", ".join(n for _, n in command.params)
        out.write(f"inline {command.result} {command.name}({params}) {{\n"
                  f"  return reinterpret_cast<{pointer_type(command)}>({ns}::commandTable[{index}])({arguments});\n}}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--registry", required=True, help="gl.xml or wgl.xml")
    parser.add_argument("--api", required=True, help="gl or wgl")
    parser.add_argument("--version", required=True, help="the highest version, as 3.3")
    parser.add_argument("--profile", help="core or compatibility (gl only)")
    parser.add_argument("--extension", action="append", default=[], help="an extension to add; repeatable")
    parser.add_argument("--include", action="append", default=[], help="a header to include first, as <windows.h>")
    parser.add_argument("--namespace", required=True, help="where the command table lives")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    root = ET.parse(args.registry).getroot()
    enum_names, command_names, type_names, version_commands = collect_interface(
        root, args.api, parse_version(args.version), args.profile, args.extension)
    elements = {c.find("proto/name").text: c for c in root.findall("commands/command")}
    commands = [Command(elements[n]) for n in command_names]
    # Table order: the version's commands, then the extensions'.
    commands.sort(key=lambda c: c.name not in version_commands)
    version_count = sum(1 for c in commands if c.name in version_commands)
    types = referenced_types(root, args.api, commands, type_names)
    enums = enum_values(root, args.api, enum_names)

    with open(args.output, "w", encoding="utf-8", newline="\n") as out:
        write_header(out, args, types, enums, commands, version_count)


if __name__ == "__main__":
    main()
