import { describe, expect, it } from 'vitest';
import { CATALOGS, CATALOG_TAGS } from '../i18n/catalogs';
import { FailClosedError } from '../kloak/index';
import {
  ChatCapacityError,
  ChatHttpError,
  ChatPlanError,
  ChatTurnError,
  chatCall,
  documentJobCall,
  errorForStatus,
  errorForStreamEvent,
} from './errors';
import {
  chatFailureOf,
  compareFailureText,
  failureErrorLine,
  failureReplyText,
  refusalAnswers,
  refusalCodes,
  refusalLine,
} from './failure_texts';
import { chatTextKeys, texts } from './texts';

const timer = { timedOut: false, whilePictureWait: false };

describe('chat texts', () => {
  it.each(Object.entries(chatTextKeys))('%s is a key of the catalogue', (_name, key) => {
    expect(CATALOGS.en).toHaveProperty([key]);
  });
});

describe('failures sorted at the boundary', () => {
  it.each([
    {
      name: '403 asking to sign in on the iPhone',
      error: errorForStatus(403, { code: 'x', message: 'Sign in on your iPhone again.' }),
    },
    {
      name: '429 whose session expired on the iPhone',
      error: errorForStatus(429, { code: 'y', message: 'Your iPhone session expired.' }),
    },
    {
      name: 'a stream error asking to log in on the iPhone',
      error: errorForStreamEvent('{"error":{"code":"z","message":"Log in on your iPhone."}}'),
    },
  ])('$name is a sign-in failure', ({ error }) => {
    expect(error).toMatchObject({ name: 'ChatPlanError', code: 'sign_in', serviceMessage: '' });
  });

  it('a message about the iPhone that asks nothing of sign-in keeps its code', () => {
    expect(errorForStatus(403, { code: 'x', message: 'Made on an iPhone.' })).toMatchObject({
      code: 'x',
      serviceMessage: 'Made on an iPhone.',
    });
  });

  it.each([
    { name: 'a 403 without a code', status: 403, body: { code: '', message: 'no' } },
    { name: 'a 429 with a code and no message', status: 429, body: { code: 'slow_down', message: '' } },
  ])('$name carries no service text', ({ status, body }) => {
    expect((errorForStatus(status, body) as ChatPlanError).serviceMessage).toBe('');
  });
});

// Every call of the service sorts a failed reply the same way; only the developers' message and
// what a bare 403 means differ. Each row: the reply, the code it sorts to, the line it shows.
describe('failed replies of the chat and document-job calls', () => {
  const reply = (code: string, message = '') => ({ code, message });
  it.each([
    { call: chatCall, status: 503, body: reply('at_capacity', 'Busy now.'), code: 'at_capacity', text: 'Busy now.' },
    { call: documentJobCall, status: 503, body: reply('at_capacity'), code: 'at_capacity', text: texts.atCapacity() },
    { call: chatCall, status: 401, body: reply(''), code: 'sign_in', text: texts.signIn() },
    { call: documentJobCall, status: 401, body: reply('', 'Session ended.'), code: 'sign_in', text: texts.signIn() },
    {
      call: chatCall,
      status: 429,
      body: reply('plan_limit', 'Limit reached.'),
      code: 'plan_limit',
      text: 'Limit reached.',
    },
    {
      call: documentJobCall,
      status: 409,
      body: reply('job_conflict'),
      code: 'job_conflict',
      text: texts.couldNotComplete(),
    },
    {
      call: documentJobCall,
      status: 403,
      body: reply('plan_limit', 'Sign in on your iPhone again.'),
      code: 'sign_in',
      text: texts.signIn(),
    },
    { call: chatCall, status: 403, body: reply(''), code: 'provider_unavailable', text: texts.couldNotComplete() },
    { call: documentJobCall, status: 403, body: reply(''), code: 'no_reply', text: texts.miss() },
    { call: documentJobCall, status: 500, body: reply('server_error', 'Oops.'), code: 'no_reply', text: texts.miss() },
  ])('$call.name $status $body.code sorts as $code', ({ call, status, body, code, text }) => {
    const failure = chatFailureOf(errorForStatus(status, body, call), timer);
    expect(failure.code).toBe(code);
    expect(failureReplyText(failure, 'orvane_default')).toBe(text);
  });

  // A model provider's failure that the service passes on in its words, whatever its status or code.
  it.each([
    { name: 'a 502 without a code', status: 502, body: reply('', 'upstream HTTP 502') },
    { name: 'a 400 with a code', status: 400, body: reply('bad_request', 'Upstream HTTP 429: slow down') },
    { name: 'a 500 whose detail names it', status: 500, body: reply('', 'provider said UPSTREAM http 503') },
  ])('the chat call: $name naming the upstream is the model failing', ({ status, body }) => {
    const failure = chatFailureOf(errorForStatus(status, body, chatCall), timer);
    expect(failure.code).toBe('provider_unavailable');
    expect(failureReplyText(failure, 'gpt_default')).toBe(texts.modelCouldNotAnswer('GPT'));
    expect(failureErrorLine(failure, 'orvane_default', false)).toBe(texts.couldNotComplete());
  });

  it('a stream error naming the upstream is the model failing, whatever its code', () => {
    const error = errorForStreamEvent('{"error":{"code":"server_error","message":"upstream HTTP 500"}}');
    expect(chatFailureOf(error, timer).code).toBe('provider_unavailable');
  });

  it('a document job reaches no model provider: an upstream message there is a broken call', () => {
    expect(chatFailureOf(errorForStatus(502, reply('', 'upstream HTTP 502'), documentJobCall), timer).code).toBe(
      'no_reply',
    );
  });

  it.each([
    { call: chatCall, status: 409, message: 'chat HTTP 409' },
    { call: documentJobCall, status: 409, message: 'document job HTTP 409' },
    { call: documentJobCall, status: 401, message: 'Sign in required.' },
    { call: documentJobCall, status: 502, message: 'document job HTTP 502' },
  ])('the $call.name call names itself in the message of a $status', ({ call, status, message }) => {
    expect(errorForStatus(status, { code: status === 409 ? 'job_conflict' : '', message: '' }, call).message).toBe(
      message,
    );
  });
});

describe('failure codes', () => {
  it.each([
    {
      name: 'masking refused',
      error: new FailClosedError({
        placeholderCount: 1,
        lowConfidenceTypes: ['PERSON_NAME'],
        inputLength: 9,
        queuedAt: '',
      }),
      code: 'not_protected',
    },
    { name: 'capacity', error: new ChatCapacityError(), code: 'at_capacity' },
    { name: 'a coded refusal', error: new ChatPlanError('plan_limit', 'Limit reached.'), code: 'plan_limit' },
    { name: 'a plain 401', error: new ChatHttpError(401), code: 'sign_in' },
    { name: 'a 500', error: new ChatHttpError(500), code: 'no_reply' },
    { name: 'an empty reply', error: new ChatTurnError('empty_reply'), code: 'empty_reply' },
    { name: 'a network failure', error: new TypeError('Load failed'), code: 'no_reply' },
  ])('$name is $code', ({ error, code }) => {
    expect(chatFailureOf(error, timer).code).toBe(code);
  });

  it.each([
    { whilePictureWait: false, code: 'timeout' },
    { whilePictureWait: true, code: 'picture_timeout' },
  ])('the reply timer gives $code', ({ whilePictureWait, code }) => {
    expect(chatFailureOf(new DOMException('Aborted', 'AbortError'), { timedOut: true, whilePictureWait }).code).toBe(
      code,
    );
  });

  it('a message never decides the code', () => {
    expect(chatFailureOf(new Error('chat HTTP 401'), timer).code).toBe('no_reply');
    expect(chatFailureOf(new Error('upstream HTTP 502'), timer).code).toBe('no_reply');
  });
});

describe('failure texts', () => {
  const failure = (code: string, serviceMessage = '') => ({ code, serviceMessage });

  it.each([
    {
      name: 'capacity with the service text',
      f: failure('at_capacity', 'Busy now.'),
      model: 'orvane_default',
      text: 'Busy now.',
    },
    { name: 'capacity without it', f: failure('at_capacity'), model: 'orvane_default', text: texts.atCapacity() },
    {
      name: 'sign-in whatever the service said',
      f: failure('sign_in', 'Session ended.'),
      model: 'orvane_default',
      text: texts.signIn(),
    },
    {
      name: 'an unavailable own model',
      f: failure('provider_unavailable'),
      model: 'orvane_default',
      text: texts.couldNotComplete(),
    },
    {
      name: 'an outside model not allowed',
      f: failure('provider_not_allowed'),
      model: 'grok_default',
      text: texts.modelCouldNotAnswer('Grok'),
    },
    {
      name: 'a coded refusal with its text',
      f: failure('plan_limit', 'Limit reached.'),
      model: 'orvane_default',
      text: 'Limit reached.',
    },
    {
      name: 'a coded refusal without text',
      f: failure('slow_down'),
      model: 'orvane_default',
      text: texts.couldNotComplete(),
    },
    { name: 'the timer', f: failure('picture_timeout'), model: 'orvane_default', text: texts.pictureTimeout() },
    { name: 'no reply', f: failure('no_reply'), model: 'orvane_default', text: texts.miss() },
  ])('reply text: $name', ({ f, model, text }) => {
    expect(failureReplyText(f, model)).toBe(text);
  });

  it.each([
    { code: 'no_reply', turnAdded: false, text: () => texts.unavailable() },
    { code: 'no_reply', turnAdded: true, text: () => texts.miss() },
    { code: 'timeout', turnAdded: false, text: () => texts.unavailable() },
    { code: 'not_protected', turnAdded: false, text: () => texts.notProtected() },
    { code: 'sign_in', turnAdded: false, text: () => texts.signIn() },
  ])('error line of $code, turn added $turnAdded', ({ code, turnAdded, text }) => {
    expect(failureErrorLine(failure(code), 'orvane_default', turnAdded)).toBe(text());
  });

  it.each([
    { f: failure('plan_limit', 'Limit reached.'), text: 'Limit reached.' },
    { f: failure('timeout'), text: texts.timeout() },
    { f: failure('no_reply'), text: texts.couldNotReach() },
  ])('an alternative answer that failed reads $text', ({ f, text }) => {
    expect(compareFailureText(f)).toBe(text);
  });
});

// A send that stops before any call always says why, by a line or a dialog, unless the user's own
// answer stopped it or there was nothing to act on; those few are named here with their reason.
describe('every refusal has its answer', () => {
  const unanswered: Record<string, 'chosen' | 'ignored'> = {
    'first-run': 'ignored', // the first-run screens stand in front of the chat
    busy: 'ignored', // a send is starting or running, which the screen shows
    empty: 'ignored', // nothing to send; the send button is off
    'not-an-answer': 'ignored', // regenerate is offered under answers only
    consent: 'chosen', // "Use Orvane instead"
    'review-cancelled': 'chosen', // the review dialog's cancel
  };

  it.each(refusalCodes)('%s', (code) => {
    const answer = refusalAnswers[code];
    if (answer.kind === 'line') {
      for (const tag of CATALOG_TAGS.filter((t) => !t.startsWith('en-')))
        expect(CATALOGS[tag], `${answer.key} in ${tag}`).toHaveProperty([answer.key]);
      expect(refusalLine(code)).toBe(CATALOGS.en[answer.key]);
    } else if (answer.kind === 'dialog') expect(['file', 'exact-lookup']).toContain(answer.dialog);
    else expect(answer.kind).toBe(unanswered[code]);
  });

  it.each([
    ['scanned', 'file'],
    ['too-large', 'file'],
    ['deep-review', 'file'],
    ['exact-lookup', 'exact-lookup'],
  ] as const)('%s is answered by the %s dialog', (code, dialog) => {
    expect(refusalAnswers[code]).toEqual({ kind: 'dialog', dialog });
  });
});
