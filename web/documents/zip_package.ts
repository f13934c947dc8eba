// An Office Open XML package: its parts as UTF-8 text, zipped in the order given (the content
// types first, as readers expect) at level 6. Pure.
import { strToU8, zipSync, type Zippable } from 'fflate';

export type PackagePart = readonly [path: string, xml: string];

export function zipPackage(parts: readonly PackagePart[]): Uint8Array {
  const files: Zippable = {};
  for (const [path, xml] of parts) files[path] = [strToU8(xml), { level: 6 }];
  return zipSync(files, { level: 6 });
}
