import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { resolve } from 'node:path';

// The web client is embedded into the executable; web-dist/ is its build output.
export default defineConfig({
  root: resolve(__dirname, 'web'),
  base: '/',
  publicDir: resolve(__dirname, 'web/public'),
  plugins: [react()],
  build: {
    outDir: resolve(__dirname, 'web-dist'),
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: { index: resolve(__dirname, 'web/index.html') },
    },
  },
  test: {
    root: __dirname,
    include: ['web/**/*.test.ts', 'web/**/*.test.tsx'],
    environment: 'node',
  },
});
