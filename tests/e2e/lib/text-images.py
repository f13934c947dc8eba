#!/usr/bin/python3
# Writes one picture of the given lines of text in each of PNG, JPEG and HEIC, for the photo
# reading checks: text-images.py OUT_DIR LINE... -> prints one "format path" per written file.
# PNG comes from librsvg; JPEG through GdkPixbuf; HEIC through libheif's own encoder, when the
# installed libheif has one for HEVC (a missing encoder prints "heic -").
import ctypes
import os
import subprocess
import sys
from xml.sax.saxutils import escape

import gi

gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf  # noqa: E402


def svg(lines):
    height = 80 + 70 * len(lines)
    rows = ''.join(
        f'<text x="40" y="{90 + 70 * i}" font-family="DejaVu Sans" font-size="44">{escape(t)}</text>'
        for i, t in enumerate(lines)
    )
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="900" height="{height}">'
        f'<rect width="100%" height="100%" fill="white"/>{rows}</svg>'
    )


def write_heic(pixbuf, path):
    try:
        heif = ctypes.CDLL('libheif.so.1')
    except OSError:
        return False
    vp = ctypes.c_void_p
    heif.heif_context_alloc.restype = vp
    heif.heif_context_get_encoder_for_format.argtypes = [vp, ctypes.c_int, ctypes.POINTER(vp)]
    heif.heif_image_create.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.POINTER(vp)]
    heif.heif_image_add_plane.argtypes = [vp, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int]
    heif.heif_image_get_plane.argtypes = [vp, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    heif.heif_image_get_plane.restype = ctypes.POINTER(ctypes.c_uint8)
    heif.heif_encoder_set_lossy_quality.argtypes = [vp, ctypes.c_int]
    heif.heif_context_encode_image.argtypes = [vp, vp, vp, vp, ctypes.POINTER(vp)]
    heif.heif_context_write_to_file.argtypes = [vp, ctypes.c_char_p]

    class Error(ctypes.Structure):
        _fields_ = [('code', ctypes.c_int), ('subcode', ctypes.c_int), ('message', ctypes.c_char_p)]

    for name in ('heif_context_get_encoder_for_format', 'heif_image_create', 'heif_image_add_plane',
                 'heif_encoder_set_lossy_quality', 'heif_context_encode_image', 'heif_context_write_to_file'):
        getattr(heif, name).restype = Error

    ctx = heif.heif_context_alloc()
    encoder = vp()
    # 1 is HEVC.
    if heif.heif_context_get_encoder_for_format(ctx, 1, ctypes.byref(encoder)).code != 0:
        return False
    width, height = pixbuf.get_width(), pixbuf.get_height()
    image = vp()
    # Colourspace RGB (1), chroma interleaved RGB (10), one plane "interleaved" (10), 8 bits.
    if heif.heif_image_create(width, height, 1, 10, ctypes.byref(image)).code != 0:
        return False
    if heif.heif_image_add_plane(image, 10, width, height, 8).code != 0:
        return False
    stride = ctypes.c_int()
    plane = heif.heif_image_get_plane(image, 10, ctypes.byref(stride))
    rgb = pixbuf.get_pixels()
    channels, row = pixbuf.get_n_channels(), pixbuf.get_rowstride()
    for y in range(height):
        src = rgb[y * row:y * row + width * channels]
        line = bytes(src) if channels == 3 else bytes(b for i, b in enumerate(src) if i % 4 != 3)
        ctypes.memmove(ctypes.addressof(plane.contents) + y * stride.value, line, width * 3)
    heif.heif_encoder_set_lossy_quality(encoder, 90)
    if heif.heif_context_encode_image(ctx, image, encoder, None, None).code != 0:
        return False
    return heif.heif_context_write_to_file(ctx, path.encode()).code == 0


def main():
    out, lines = sys.argv[1], sys.argv[2:]
    svg_path = os.path.join(out, 'text.svg')
    with open(svg_path, 'w', encoding='utf-8') as f:
        f.write(svg(lines))
    png = os.path.join(out, 'text.png')
    subprocess.run(['rsvg-convert', '-b', 'white', '-o', png, svg_path], check=True)
    print('png', png)
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(png)
    if pixbuf.get_has_alpha():
        pixbuf = pixbuf.composite_color_simple(pixbuf.get_width(), pixbuf.get_height(),
                                               GdkPixbuf.InterpType.NEAREST, 255, 1, 0xffffff, 0xffffff)
    flat = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, pixbuf.get_width(), pixbuf.get_height())
    pixbuf.copy_area(0, 0, pixbuf.get_width(), pixbuf.get_height(), flat, 0, 0)
    jpeg = os.path.join(out, 'text.jpg')
    flat.savev(jpeg, 'jpeg', ['quality'], ['90'])
    print('jpeg', jpeg)
    heic = os.path.join(out, 'text.heic')
    print('heic', heic if write_heic(flat, heic) else '-')


main()
