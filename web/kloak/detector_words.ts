// Word lists both contextual name finders read: the rule-based detector and the model's filter.
import { isPublicFigure, isWineryName } from './name_words';
import { isPublicEntity } from './passes/public_entities';
import { type CollectContext, answerOnce } from './collect_context';

const words = (s: string) => new Set(s.split(/\s+/).filter(Boolean));

export const weekdays = words('monday tuesday wednesday thursday friday saturday sunday');
export const months = words('january february march april may june july august september october november december');
export const commonWords =
  words(`the this that and but or if so not yes no how what when where why who which i me my we us
our you your they them their he him she her it its dear hello hi hey please thanks call tell ask ssn dob iban a an
there here then than with from for about after before today tomorrow yesterday also just only`);
export const documentWords = words(`invoice contract agreement report summary document attachment page section chapter
table figure appendix exhibit schedule form note memo letter email subject re fw fwd`);
export const articleAfter = words('the a an this that these those');
export const pronounAfter = words('you we i they he she it not');
export const skipBeforeArticle = words('mark will may grant bill hope page park post');

// Asked for nearly every capitalised word and pair of a text: answered once per collect.
export const publicish = (s: string, ctx?: CollectContext): boolean =>
  answerOnce(ctx, 'publicish', s, () => isPublicFigure(s) || isWineryName(s) || isPublicEntity(s));

// Mark, Will and the like as a verb or a noun: before an article, or Will/May before a pronoun.
export function isWordNotName(word: string, next: string | undefined): boolean {
  if (next === undefined) return false;
  const lower = word.toLowerCase();
  const after = next.toLowerCase();
  return (
    (skipBeforeArticle.has(lower) && articleAfter.has(after)) ||
    ((lower === 'will' || lower === 'may') && pronounAfter.has(after))
  );
}
