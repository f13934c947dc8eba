import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

// The repository root (this file's folder); an ES module has no __dirname.
const root = dirname(fileURLToPath(import.meta.url));

// The web client is embedded into the executable; web-dist/ is its build output.
export default defineConfig({
  root: resolve(root, 'web'),
  base: '/',
  publicDir: resolve(root, 'web/public'),
  plugins: [react()],
  build: {
    outDir: resolve(root, 'web-dist'),
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: { index: resolve(root, 'web/index.html') },
    },
  },
  // The chat-history import runs in a module worker under a stable name.
  worker: {
    format: 'es',
    rollupOptions: { output: { entryFileNames: 'assets/import-worker-[hash].js' } },
  },
  test: {
    root,
    include: ['web/**/*.test.ts', 'web/**/*.test.tsx'],
    environment: 'node',
  },
});
