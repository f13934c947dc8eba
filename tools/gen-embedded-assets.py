#!/usr/bin/env python3
"""Compresses every file of the built web client with Brotli and writes the assembler file that
links them in (.incbin) and the C++ table that names them.

    gen-embedded-assets.py WEB_DIST OUT_DIR

Compressed files are named by the digest of their source, so an unchanged file is not
compressed again and a changed one always changes the assembler text."""
import base64
import fcntl
import hashlib
import os
import subprocess
import sys


def cxx_string(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def main():
    web_dist, out_dir = sys.argv[1], sys.argv[2]
    blobs = os.path.join(out_dir, 'blobs')
    os.makedirs(blobs, exist_ok=True)
    # Several builds of the same tree may run at once; one generates at a time.
    lock = open(os.path.join(out_dir, '.lock'), 'w')
    fcntl.flock(lock, fcntl.LOCK_EX)
    files = []
    if os.path.isdir(web_dist):
        for root, _, names in os.walk(web_dist):
            for name in names:
                full = os.path.join(root, name)
                rel = '/' + os.path.relpath(full, web_dist).replace(os.sep, '/')
                files.append((rel, full))
    files.sort()

    asm = ['/* Generated: the embedded web client. */', '  .section .rodata.orvane_assets,"a",@progbits']
    table, hashes, wanted = [], [], set()
    for index, (rel, full) in enumerate(files):
        with open(full, 'rb') as f:
            data = f.read()
        digest = hashlib.sha256(data).digest()
        blob = os.path.join(blobs, digest.hex() + '.br')
        wanted.add(os.path.basename(blob))
        if not os.path.exists(blob):
            # Top quality for ordinary files; the large runtime and model files compress
            # nearly as well at 9 in a fraction of the time.
            quality = '11' if len(data) < 2 * 1024 * 1024 else '9'
            tmp = f'{blob}.{os.getpid()}.tmp'
            subprocess.run(['brotli', '-q', quality, '-f', '-o', tmp, full], check=True)
            os.replace(tmp, blob)
        sym = f'orvane_asset_{index}'
        asm += ['  .balign 16', f'  .globl {sym}', f'  .hidden {sym}', f'{sym}:',
                f'  .incbin {cxx_string(os.path.abspath(blob))}',
                f'  .globl {sym}_end', f'  .hidden {sym}_end', f'{sym}_end:']
        table.append((rel, sym))
        if rel.endswith('.js') or rel.endswith('.mjs'):
            hashes.append('sha256-' + base64.b64encode(digest).decode())
    asm.append('  .section .note.GNU-stack,"",@progbits')

    for stale in os.listdir(blobs):
        if stale not in wanted:
            os.remove(os.path.join(blobs, stale))

    cpp = ['// Generated: the embedded web client.', '#include "src/assets/embedded_assets.h"', '']
    for _, sym in table:
        cpp.append(f'extern "C" const unsigned char {sym}[], {sym}_end[];')
    cpp += ['', 'namespace orvane {', 'namespace {']
    cpp.append('const EmbeddedAsset kAssets[] = {' if table else 'const EmbeddedAsset* const kAssets = nullptr;')
    for rel, sym in table:
        cpp.append(f'    {{{cxx_string(rel)}, {sym}, static_cast<std::size_t>({sym}_end - {sym})}},')
    if table:
        cpp.append('};')
    cpp.append('const std::string_view kScriptHashes[] = {' if hashes else 'const std::string_view* const kScriptHashes = nullptr;')
    for h in hashes:
        cpp.append(f'    {cxx_string(h)},')
    if hashes:
        cpp.append('};')
    cpp += ['}  // namespace', '',
            f'std::span<const EmbeddedAsset> embedded_assets() {{ return {{kAssets, {len(table)}}}; }}',
            f'std::span<const std::string_view> embedded_script_hashes() {{ return {{kScriptHashes, {len(hashes)}}}; }}',
            '', '}  // namespace orvane', '']

    write_if_changed(os.path.join(out_dir, 'embedded_assets.S'), '\n'.join(asm) + '\n')
    write_if_changed(os.path.join(out_dir, 'embedded_assets_table.cpp'), '\n'.join(cpp))


def write_if_changed(path, text):
    try:
        with open(path) as f:
            # An equal file keeps its time, so nothing compiled from it is built again.
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = f'{path}.{os.getpid()}.tmp'
    with open(tmp, 'w') as f:
        f.write(text)
    os.replace(tmp, path)


if __name__ == '__main__':
    main()
