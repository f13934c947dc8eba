// Whether a text holds no lone surrogate, for tests of every cut that must keep text whole.
import { toWellFormedText } from '../code_points';

export function isWellFormedText(text: string): boolean {
  return toWellFormedText(text) === text;
}
