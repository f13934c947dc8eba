import { Component, type ErrorInfo, type ReactNode } from 'react';
import { CHAT_ERROR_TEXT } from '../shell/boot_texts';

function errorText(error: unknown): string {
  if (error instanceof Error) return error.stack || error.message;
  return String(error);
}

interface State {
  failure: string | null;
}

/** Shows a failed chat screen as text instead of a blank window. */
export class ChatErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { failure: null };

  static getDerivedStateFromError(error: unknown): State {
    return { failure: errorText(error) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('ChatErrorBoundary', error, info.componentStack);
  }

  render() {
    if (this.state.failure === null) return this.props.children;
    return (
      <div className="login-screen">
        <pre
          className="error"
          style={{ padding: 24, maxWidth: 720, whiteSpace: 'pre-wrap', textAlign: 'left' }}
        >{`${CHAT_ERROR_TEXT}\n\n${this.state.failure}`}</pre>
      </div>
    );
  }
}
