import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runnerImport, type Plugin } from 'vite';
import { scaleFor } from './tests/lib/time_scale.mjs';

// The web tests' budgets, stretched by ORVANE_WEB_TIME_SCALE like every wait in them.
const { scaled } = scaleFor('ORVANE_WEB_TIME_SCALE');

// The repository root (this file's folder); an ES module has no __dirname.
const root = dirname(fileURLToPath(import.meta.url));

// The static help and legal pages, their filter script and three sheets, written at the root
// of the output, unhashed, from the site's own tables and components.
function staticPages(): Plugin {
  const staticDir = resolve(root, 'web/site/static');
  return {
    name: 'orvane-static-pages',
    apply: 'build',
    async generateBundle() {
      const { module } = await runnerImport<typeof import('./web/site/static/StaticDocument')>(
        resolve(staticDir, 'StaticDocument.tsx'),
      );
      for (const file of module.renderStaticPages()) this.emitFile({ type: 'asset', ...file });
      const copies: [string, string][] = [
        ['help-filter.js', resolve(staticDir, 'help-filter.js')],
        ['legal.css', resolve(staticDir, 'legal.css')],
        ['help.css', resolve(staticDir, 'help.css')],
        ['site.css', resolve(root, 'web/site/site.css')],
      ];
      for (const [fileName, path] of copies) this.emitFile({ type: 'asset', fileName, source: readFileSync(path) });
    },
  };
}

// The PDF writer's fonts, from Debian's fonts-dejavu-core, shipped beside the client.
function pdfFonts(): Plugin {
  return {
    name: 'orvane-pdf-fonts',
    apply: 'build',
    async generateBundle() {
      const { module } = await runnerImport<typeof import('./web/documents/pdf_fonts')>(
        resolve(root, 'web/documents/pdf_fonts.ts'),
      );
      for (const file of Object.values(module.PDF_FONT_FILES))
        this.emitFile({
          type: 'asset',
          fileName: `${module.PDF_FONT_FOLDER}/${file}`,
          source: readFileSync(resolve(module.DEBIAN_FONT_FOLDER, file)),
        });
    },
  };
}

// The web client is embedded into the executable; web-dist/ is its build output.
export default defineConfig({
  root: resolve(root, 'web'),
  base: '/',
  publicDir: resolve(root, 'web/public'),
  plugins: [react(), staticPages(), pdfFonts()],
  build: {
    outDir: resolve(root, 'web-dist'),
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: { index: resolve(root, 'web/index.html') },
    },
  },
  // The chat-history import and the DOCX reading run in module workers under stable names
  // ("import-worker-…", "docx-worker-…").
  worker: {
    format: 'es',
    rollupOptions: {
      output: {
        entryFileNames: ({ name }) => `assets/${name.replace(/_entry$/, '').replace(/_/g, '-')}-[hash].js`,
      },
    },
  },
  test: {
    root,
    include: ['web/**/*.test.ts', 'web/**/*.test.tsx'],
    environment: 'node',
    setupFiles: [resolve(root, 'web/lib/testing/setup.ts')],
    // The suites run side by side on shared machines: these bound a hang, they time nothing,
    // and stretch with the suite's time scale like every wait in it.
    testTimeout: scaled(30_000),
    hookTimeout: scaled(60_000),
  },
});
