// What an answer shows of the models: which outside model gave it, "Compare with another
// model" with the models it may be compared with, and the alternative answers beside it.
import { translate } from '../i18n/index';
import { AnchoredMenu } from '../widgets/AnchoredMenu';
import { isOutsideModel, modelTitle } from './models';
import { ReplyBody } from './ReplyBody';
import type { Alternative } from './send_flow';

export function AnswerModels({
  answeredBy,
  choices,
  comparing,
  alternatives,
  onCompare,
  onMenuOpenChange,
}: {
  answeredBy: string | undefined;
  // The models the answer may be compared with now; none draws no control.
  choices: readonly string[];
  // The model a comparison of this answer is asking.
  comparing: string | undefined;
  alternatives: readonly Alternative[] | undefined;
  onCompare: (provider: string) => void;
  onMenuOpenChange?: (open: boolean) => void;
}) {
  const label = translate('chooser.compare');
  return (
    <>
      {isOutsideModel(answeredBy) && (
        <p className="answer-model" data-model={answeredBy}>
          {translate('chooser.answeredBy', { model: modelTitle(answeredBy!) })}
        </p>
      )}
      {alternatives?.map((alternative) => (
        <section
          key={alternative.id}
          className={alternative.status === 'error' ? 'thread-alt failed' : 'thread-alt'}
          data-model={alternative.provider}
          data-status={alternative.status}
          aria-label={translate('chooser.alternative', { model: modelTitle(alternative.provider) })}
        >
          <p className="thread-alt-title">
            {translate('chooser.alternative', { model: modelTitle(alternative.provider) })}
          </p>
          {alternative.status === 'done' ? (
            <ReplyBody spans={[{ kind: 'text', text: alternative.content }]} images={false} />
          ) : (
            <p className="thread-alt-error" role="status">
              {alternative.error}
            </p>
          )}
        </section>
      ))}
      {comparing && (
        <p className="thread-alt-waiting" role="status">
          {translate('chooser.comparing', { model: modelTitle(comparing) })}
        </p>
      )}
      {choices.length > 0 && (
        <AnchoredMenu
          label={label}
          trigger={{ content: label, className: 'pill-btn compare-trigger' }}
          placement="above-start"
          items={choices.map((id) => ({ label: modelTitle(id), onSelect: () => onCompare(id) }))}
          onOpenChange={onMenuOpenChange}
        />
      )}
    </>
  );
}
