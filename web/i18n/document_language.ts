// The page's <html lang> names the language its texts are in, so assistive technology reads
// them in that language; it follows every switch.
import { getCatalogLocale, subscribeLanguage } from './runtime';

export function followLanguageInDocument(root: HTMLElement): () => void {
  const apply = () => {
    root.lang = getCatalogLocale();
  };
  apply();
  return subscribeLanguage(apply);
}
