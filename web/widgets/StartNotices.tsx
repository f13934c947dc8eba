// The centred start card that the start states share.
import type { ReactNode } from 'react';
import { BrandMark } from './BrandMark';

export function NoticeCard(props: {
  state: string;
  extraClass: string;
  title: string;
  body: string;
  children?: ReactNode;
}) {
  return (
    <div className="login-screen" data-start-state={props.state}>
      <div className={`login-card mac-card ${props.extraClass}`}>
        <BrandMark size="login" />
        <h1 className="mac-title">{props.title}</h1>
        <p className="set-hint">{props.body}</p>
        {props.children}
      </div>
    </div>
  );
}
