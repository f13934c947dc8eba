// Documents for the end-to-end checks and benchmarks: PDFs written by hand, and files handed
// to the page the way a drop on the window or a paste into the composer hands them over.
// A PDF whose pages carry the given lines; an empty line is a blank page.
export function pdfOfPages(lines) {
  const objects = [];
  const add = (body) => objects.push(body) && objects.length;
  const catalog = add('');
  const pages = add('');
  const font = add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>');
  const kids = lines.map((line) => {
    // A page's text may hold line feeds: each line is drawn below the one before.
    const drawn = line
      .split('\n')
      .map((l, i) => `${i === 0 ? '72 720' : '0 -24'} Td (${l}) Tj`)
      .join(' ');
    const stream = line ? `BT /F1 18 Tf ${drawn} ET` : '';
    const content = add(`<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`);
    return add(
      `<< /Type /Page /Parent ${pages} 0 R /MediaBox [0 0 612 792] /Contents ${content} 0 R /Resources << /Font << /F1 ${font} 0 R >> >> >>`,
    );
  });
  objects[catalog - 1] = `<< /Type /Catalog /Pages ${pages} 0 R >>`;
  objects[pages - 1] = `<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(' ')}] /Count ${kids.length} >>`;
  let out = '%PDF-1.4\n';
  const offsets = objects.map((body, i) => {
    const at = out.length;
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return at;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const at of offsets) out += `${String(at).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

// Hands files to the page as a drop on the window, or as a paste into the composer.
export const handOver = (app, how, files) =>
  app.executeAsync(
    async (kind, list) => {
      const transfer = new DataTransfer();
      for (const f of list) {
        const bytes = Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], f.name, { type: f.type }));
      }
      if (kind === 'paste') {
        const field = document.querySelector('textarea.composer-field');
        field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
        return;
      }
      for (const type of ['dragenter', 'dragover', 'drop'])
        document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    },
    how,
    files.map((f) => ({ ...f, b64: Buffer.from(f.bytes).toString('base64'), bytes: undefined })),
  );
